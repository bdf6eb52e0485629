/*
 * Finds a mode's level object by its position in the list.
 */
#include "game/flow/ModeLevel.h"

#include "engine/assets/Schema.h"

engine::SceneObject* ModeLevel::GetCurrentLevel(int levelNumber) const {
    // With five levels, 0 to 4 are valid; -1 and 5 give null.
    if (levelNumber < 0 || static_cast<std::size_t>(levelNumber) >= levels.size()) return nullptr;
    return levels[static_cast<std::size_t>(levelNumber)].Level.get();
}

void ModeLevel::Describe(engine::Schema<ModeLevel>& s) {
    s.Field("CurrentMode", &ModeLevel::CurrentMode);
    s.Field("levels", &ModeLevel::levels);
}
