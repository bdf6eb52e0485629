#include "game/enemy/states/WaypointEnemyState.h"

#include "game/enemy/Enemy.h"
#include "game/waypoint/WaypointManager.h"

namespace KESTRELBAY::StrideKit {

void WaypointEnemyState::OnEnter(Enemy&) {}
void WaypointEnemyState::OnExit(Enemy&) {}
void WaypointEnemyState::OnContact(Enemy&, engine::Collider&) {}

void WaypointEnemyState::OnStep(Enemy& enemy) {
    enemy.Gravity();
    enemy.SnapToGround();
    WaypointManager* route = enemy.waypoints();
    const engine::Transform* target = route ? route->current() : nullptr;
    // A patrol needs a route with at least one waypoint; without one the enemy brakes where it is.
    if (!target) {
        enemy.Decelerate();
        return;
    }
    engine::Vector3 goal = target->position();
    goal.y = enemy.position().y;
    const engine::Vector3 h = goal - enemy.position();
    const float dist = h.magnitude();
    const EnemyStats& s = *enemy.stats()->current();
    // Reached by horizontal distance alone, whatever the height difference. The route ignores the calls
    // made during its pause.
    if (dist <= s.waypointMinDistance) {
        enemy.Decelerate();
        route->Next();
        return;
    }
    enemy.Accelerate(h / dist, s.waypointAcceleration, s.waypointTopSpeed);
    if (s.faceWaypoint) enemy.FaceDirectionSmooth(h / dist);
}

}  // namespace KESTRELBAY::StrideKit
