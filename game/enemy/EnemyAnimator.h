#pragma once
// Feeds an enemy's motion and health to its animation controller after every frame's updates:
// "Lateral Speed", "Vertical Speed" and "Health".

#include "engine/anim/Animator.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class Enemy;

class EnemyAnimator : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;

    static void Describe(engine::Schema<EnemyAnimator>& s);

protected:
    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<Enemy> m_enemy;
    int m_lateralSpeedHash = 0;
    int m_verticalSpeedHash = 0;
    int m_healthHash = 0;
};

}  // namespace KESTRELBAY::StrideKit
