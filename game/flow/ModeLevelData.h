#pragma once
// The authored level list of one mode, inside Game.

#include "game/flow/GameLevel.h"
#include "game/flow/Modes.h"

#include <vector>

class ModeLevelData {
public:
    Modes CurrentMode = TUTORIAL;  // descriptive: lookups go by list position
    std::vector<KESTRELBAY::StrideKit::GameLevel> levels;

    static void Describe(engine::Schema<ModeLevelData>& s);
};
