/*
 * Extends the base class's schema with the Change operation, so authored events can call it by
 * name.
 */
#include "game/player/PlayerStatsManager.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void PlayerStatsManager::Describe(engine::Schema<PlayerStatsManager>& s) {
    EntityStatsManager<PlayerStats>::Describe(s);
    s.Operation("Change", &PlayerStatsManager::Change);
}

}  // namespace KESTRELBAY::StrideKit
