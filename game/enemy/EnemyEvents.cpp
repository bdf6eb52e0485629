/*
 * Publishes the enemy's events to the schema by name; authored data refers to these strings, so
 * changing one, even its spelling, breaks existing bindings.
 */
#include "game/enemy/EnemyEvents.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void EnemyEvents::Describe(engine::Schema<EnemyEvents>& s) {
    s.Event("OnPlayerSpotted", &EnemyEvents::OnPlayerSpotted);
    s.Event("OnPlayerScaped", &EnemyEvents::OnPlayerScaped);
    s.Event("OnPlayerContact", &EnemyEvents::OnPlayerContact);
    s.Event("OnDamage", &EnemyEvents::OnDamage);
    s.Event("OnDie", &EnemyEvents::OnDie);
}

}  // namespace KESTRELBAY::StrideKit
