#pragma once
// The level objects of one mode as a stand-alone settings asset.

#include "game/flow/Levels.h"
#include "game/flow/Modes.h"

#include "engine/assets/Asset.h"

#include <vector>

class LevelHolder : public engine::Asset {
public:
    Modes CurrentMode = TUTORIAL;
    std::vector<Levels> levels;

    static void Describe(engine::Schema<LevelHolder>& s);

    // Null when the number is not listed or its object is gone.
    engine::SceneObject* GetCurrentLevel(int levelNumber) const;
};
