#pragma once
// Stands still: brakes to a stop, keeps to the ground.

#include "game/enemy/EnemyState.h"

namespace KESTRELBAY::StrideKit {

class IdleEnemyState : public EnemyState {
public:
    void OnContact(Enemy& enemy, engine::Collider& other) override;

protected:
    void OnEnter(Enemy& enemy) override;
    void OnExit(Enemy& enemy) override;
    void OnStep(Enemy& enemy) override;
};

}  // namespace KESTRELBAY::StrideKit
