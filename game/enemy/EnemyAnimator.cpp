/*
 * Start looks up the Enemy on the same object and hashes the parameter names once; LateUpdate then
 * copies speeds and health to the animator, doing nothing while either reference is empty.
 */
#include "game/enemy/EnemyAnimator.h"

#include "engine/assets/Schema.h"

#include "game/enemy/Enemy.h"

namespace KESTRELBAY::StrideKit {

void EnemyAnimator::Describe(engine::Schema<EnemyAnimator>& s) { s.Field("animator", &EnemyAnimator::animator); }

void EnemyAnimator::Start() {
    m_enemy.Reset(GetComponent<Enemy>());
    m_lateralSpeedHash = engine::Animator::StringToHash("Lateral Speed");
    m_verticalSpeedHash = engine::Animator::StringToHash("Vertical Speed");
    m_healthHash = engine::Animator::StringToHash("Health");
}

void EnemyAnimator::LateUpdate() {
    Enemy* enemy = m_enemy.get();
    if (!enemy || !animator) return;
    // Lateral speed carries no sign (x 3 and z -4 give 5), while vertical speed goes negative when
    // moving down.
    animator->SetFloat(m_lateralSpeedHash, enemy->lateralVelocity().magnitude());
    animator->SetFloat(m_verticalSpeedHash, enemy->velocity.y);
    if (enemy->health()) animator->SetInteger(m_healthHash, enemy->health()->current());
}

}  // namespace KESTRELBAY::StrideKit
