#include "game/flow/LevelHolder.h"

ENGINE_REGISTER_ASSET(LevelHolder, "LevelHolder")

engine::SceneObject* LevelHolder::GetCurrentLevel(int levelNumber) const {
    if (levelNumber < 0 || static_cast<std::size_t>(levelNumber) >= levels.size()) return nullptr;
    return levels[static_cast<std::size_t>(levelNumber)].Level.get();
}
