/*
 * A trigger component without schema fields, whose enter handler tests for the player's tag and
 * changes nothing.
 */
#include "game/tutorial/LevelsStepTrigger.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

void LevelsStepTrigger::Describe(engine::Schema<LevelsStepTrigger>& s) {
    (void)s;
}

void LevelsStepTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(KESTRELBAY::StrideKit::GameTags::Player)) return;
}
