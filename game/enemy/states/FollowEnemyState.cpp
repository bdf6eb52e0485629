#include "game/enemy/states/FollowEnemyState.h"

#include "game/enemy/Enemy.h"
#include "game/player/Player.h"

namespace KESTRELBAY::StrideKit {

void FollowEnemyState::OnEnter(Enemy&) {}
void FollowEnemyState::OnExit(Enemy&) {}
void FollowEnemyState::OnContact(Enemy&, engine::Collider&) {}

void FollowEnemyState::OnStep(Enemy& enemy) {
    enemy.Gravity();
    enemy.SnapToGround();
    const Player* player = enemy.player();
    // Entered without a spotted player (or it is gone): nothing to chase, so it brakes where it is.
    if (!player) {
        enemy.Decelerate();
        return;
    }
    engine::Vector3 d = player->position() - enemy.position();
    d.y = 0;
    const float length = d.magnitude();
    d = length > 0.00001f ? d / length : engine::Vector3::zero();
    const EnemyStats& s = *enemy.stats()->current();
    enemy.Accelerate(d, s.followAcceleration, s.followTopSpeed);
    enemy.FaceDirectionSmooth(d);
}

}  // namespace KESTRELBAY::StrideKit
