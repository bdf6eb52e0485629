#pragma once
// A settings asset holding one object template: the player that the level manager spawns when the
// scene's own player is not used.

#include "engine/assets/Asset.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Object.h"

class GenericObject : public engine::Asset {
public:
    engine::Ref<engine::Prefab> MyObject;

    static void Describe(engine::Schema<GenericObject>& s);
};
