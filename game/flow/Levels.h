#pragma once
// One level object of the gameplay scene, as listed per mode.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

#include <string>

class Levels {
public:
    std::string LevelName = "Level ";       // label for authoring
    engine::Ref<engine::SceneObject> Level;  // the level's root object

    static void Describe(engine::Schema<Levels>& s);
};
