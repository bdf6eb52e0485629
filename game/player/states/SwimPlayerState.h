#pragma once
// Swimming: buoyant below the surface, held at it, sinking while dive is held; jumps out at the surface.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class SwimPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
