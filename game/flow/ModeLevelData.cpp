/*
 * Registers a mode's label and its authored level list with the schema.
 */
#include "game/flow/ModeLevelData.h"

#include "engine/assets/Schema.h"

void ModeLevelData::Describe(engine::Schema<ModeLevelData>& s) {
    s.Field("CurrentMode", &ModeLevelData::CurrentMode);
    s.Field("levels", &ModeLevelData::levels);
}
