/*
 * Looks up a level object by its zero-based position in the authored list.
 */
#include "game/flow/LevelHolder.h"

#include "engine/assets/Schema.h"

engine::SceneObject* LevelHolder::GetCurrentLevel(int levelNumber) const {
    // In a list of 3, numbers 0 to 2 are valid; -1 and 3 give null.
    if (levelNumber < 0 || static_cast<std::size_t>(levelNumber) >= levels.size()) return nullptr;
    return levels[static_cast<std::size_t>(levelNumber)].Level.get();
}

void LevelHolder::Describe(engine::Schema<LevelHolder>& s) {
    s.Field("CurrentMode", &LevelHolder::CurrentMode);
    s.Field("levels", &LevelHolder::levels);
}
