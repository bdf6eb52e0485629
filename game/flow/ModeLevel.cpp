#include "game/flow/ModeLevel.h"

engine::SceneObject* ModeLevel::GetCurrentLevel(int levelNumber) const {
    if (levelNumber < 0 || static_cast<std::size_t>(levelNumber) >= levels.size()) return nullptr;
    return levels[static_cast<std::size_t>(levelNumber)].Level.get();
}
