/*
 * Adds a Change operation to the base description, so that authored events can switch parameter
 * sets.
 */
#include "game/enemy/EnemyStatsManager.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void EnemyStatsManager::Describe(engine::Schema<EnemyStatsManager>& s) {
    EntityStatsManager<EnemyStats>::Describe(s);
    s.Operation("Change", &EnemyStatsManager::Change);
}

}  // namespace KESTRELBAY::StrideKit
