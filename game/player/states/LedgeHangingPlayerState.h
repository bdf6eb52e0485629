#pragma once
// Hanging from a ledge: glued to the wall and the ledge top, re-found every frame; lets go, jumps off
// or starts the climb.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class LedgeHangingPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;

private:
    // Leaving into the climb keeps the player parented to a moving ledge.
    bool m_keepParent = false;
};

}  // namespace KESTRELBAY::StrideKit
