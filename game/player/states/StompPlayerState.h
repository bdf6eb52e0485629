#pragma once
// The stomp: a hover in place, a fall that speeds up every frame, a short stay on the ground, a hop.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class StompPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;

private:
    float m_airTimer = 0;     // seconds hovered before the fall
    float m_groundTimer = 0;  // seconds on the ground after landing
    bool m_falling = false;
    bool m_landed = false;    // the landing event has been raised
};

}  // namespace KESTRELBAY::StrideKit
