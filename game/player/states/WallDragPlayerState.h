#pragma once
// Sliding down a wall with a light gravity of its own; jumps off it away from the wall.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class WallDragPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
