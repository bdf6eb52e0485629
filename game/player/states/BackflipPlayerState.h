#pragma once
// A backflip: launched by Player::Backflip, no steering, its own gravity without a fall-speed cap.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class BackflipPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
