#pragma once
// The level objects of one mode, position = level number.

#include "game/flow/Levels.h"
#include "game/flow/Modes.h"

#include <vector>

class ModeLevel {
public:
    Modes CurrentMode = TUTORIAL;  // descriptive: lookups go by position
    std::vector<Levels> levels;

    static void Describe(engine::Schema<ModeLevel>& s);

    // Null when the number is not listed or its object is gone.
    engine::SceneObject* GetCurrentLevel(int levelNumber) const;
};
