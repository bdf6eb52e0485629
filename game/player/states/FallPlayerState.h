#pragma once
// In the air: steering, air jumps, spins, dives, stomps and ledge grabs; lands into idle.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class FallPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
