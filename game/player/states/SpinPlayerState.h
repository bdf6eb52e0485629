#pragma once
// The spin attack: a hop when started in the air, no steering; ends after spinDuration, or earlier in a
// dive or a stomp.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class SpinPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
