#pragma once
// Climbing a pole: up and down along it at the grab distance from its axis, or jumping off it.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class PoleClimbingPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;

private:
    // Horizontal distance to the pole's axis at the grab, kept while climbing.
    float m_collisionRadius = 0;
};

}  // namespace KESTRELBAY::StrideKit
