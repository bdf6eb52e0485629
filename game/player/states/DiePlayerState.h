#pragma once
// Dead: slides to a stop under friction and gravity; only a respawn leaves this state.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class DiePlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
