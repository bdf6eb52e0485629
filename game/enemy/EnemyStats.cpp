/*
 * Maps each tuning value to the key that authored data uses for it.
 */
#include "game/enemy/EnemyStats.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void EnemyStats::Describe(engine::Schema<EnemyStats>& s) {
    s.Field("gravity", &EnemyStats::gravity);
    s.Field("snapForce", &EnemyStats::snapForce);
    s.Field("rotationSpeed", &EnemyStats::rotationSpeed);
    s.Field("deceleration", &EnemyStats::deceleration);
    s.Field("friction", &EnemyStats::friction);
    s.Field("turningDrag", &EnemyStats::turningDrag);
    s.Field("canAttackOnContact", &EnemyStats::canAttackOnContact);
    s.Field("contactPushback", &EnemyStats::contactPushback);
    s.Field("contactOffset", &EnemyStats::contactOffset);
    s.Field("contactDamage", &EnemyStats::contactDamage);
    s.Field("contactPushBackForce", &EnemyStats::contactPushBackForce);
    s.Field("contactSteppingTolerance", &EnemyStats::contactSteppingTolerance);
    // By default a player 6 units away is too far to be newly spotted (5) but near enough to stay
    // tracked (8).
    s.Field("spotRange", &EnemyStats::spotRange);
    s.Field("viewRange", &EnemyStats::viewRange);
    // From rest, with multipliers at 1, the defaults reach top speed in 4 / 10 = 0.4 seconds.
    s.Field("followAcceleration", &EnemyStats::followAcceleration);
    s.Field("followTopSpeed", &EnemyStats::followTopSpeed);
    // When false, the patrol still moves to the waypoint but does not turn towards it.
    s.Field("faceWaypoint", &EnemyStats::faceWaypoint);
    // A distance exactly equal to this counts as reached.
    s.Field("waypointMinDistance", &EnemyStats::waypointMinDistance);
    s.Field("waypointAcceleration", &EnemyStats::waypointAcceleration);
    s.Field("waypointTopSpeed", &EnemyStats::waypointTopSpeed);
}

}  // namespace KESTRELBAY::StrideKit
