#pragma once
// Stopping after the stick was reversed; jumping with the stick behind the player backflips.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class BrakePlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
