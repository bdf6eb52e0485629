#pragma once
// On each level's root object: where the player starts in that level.

#include "game/flow/IReference.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

class LevelReference : public engine::Component, public IReference {
public:
    static void Describe(engine::Schema<LevelReference>& s);

    engine::Transform* TransformReference() const override { return playerTransform.get(); }

private:
    engine::Ref<engine::Transform> playerTransform;  // authored
};
