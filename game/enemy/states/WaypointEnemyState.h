#pragma once
// Patrols the enemy's route: walks to the current waypoint, then asks the route for the next.

#include "game/enemy/EnemyState.h"

namespace KESTRELBAY::StrideKit {

class WaypointEnemyState : public EnemyState {
public:
    void OnContact(Enemy& enemy, engine::Collider& other) override;

protected:
    void OnEnter(Enemy& enemy) override;
    void OnExit(Enemy& enemy) override;
    void OnStep(Enemy& enemy) override;
};

}  // namespace KESTRELBAY::StrideKit
