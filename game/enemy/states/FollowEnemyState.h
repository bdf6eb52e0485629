#pragma once
// Chases the spotted player along the ground, turning towards it.

#include "game/enemy/EnemyState.h"

namespace KESTRELBAY::StrideKit {

class FollowEnemyState : public EnemyState {
public:
    void OnContact(Enemy& enemy, engine::Collider& other) override;

protected:
    void OnEnter(Enemy& enemy) override;
    void OnExit(Enemy& enemy) override;
    void OnStep(Enemy& enemy) override;
};

}  // namespace KESTRELBAY::StrideKit
