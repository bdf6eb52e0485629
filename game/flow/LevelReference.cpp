/*
 * Registers the authored player start transform with the schema as "playerTransform".
 */
#include "game/flow/LevelReference.h"

#include "engine/assets/Schema.h"

void LevelReference::Describe(engine::Schema<LevelReference>& s) {
    s.Field("playerTransform", &LevelReference::playerTransform);
}
