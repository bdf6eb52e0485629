#pragma once
// Walking and running on the ground; reversing the stick hard brakes, no input lets friction stop it.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class WalkPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
