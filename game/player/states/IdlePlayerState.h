#pragma once
// Standing still: any input or leftover speed starts a walk; crouch held crouches.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class IdlePlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
