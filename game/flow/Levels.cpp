/*
 * Registers a level entry's label and root object with the schema.
 */
#include "game/flow/Levels.h"

#include "engine/assets/Schema.h"

void Levels::Describe(engine::Schema<Levels>& s) {
    s.Field("LevelName", &Levels::LevelName);
    s.Field("Level", &Levels::Level);
}
