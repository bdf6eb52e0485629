/*
 * Each step applies gravity, ground snap and friction without accelerating; entering, leaving and
 * contacts do nothing.
 */
#include "game/enemy/states/IdleEnemyState.h"

#include "game/enemy/Enemy.h"

namespace KESTRELBAY::StrideKit {

void IdleEnemyState::OnEnter(Enemy&) {}
void IdleEnemyState::OnExit(Enemy&) {}
void IdleEnemyState::OnContact(Enemy&, engine::Collider&) {}

void IdleEnemyState::OnStep(Enemy& enemy) {
    enemy.Gravity();
    enemy.SnapToGround();
    enemy.Friction();
}

}  // namespace KESTRELBAY::StrideKit
