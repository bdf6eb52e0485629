#pragma once
// Crouched on a short capsule: slides to a stop, crawls once stopped with input held, backflips on
// jump; stands up only where there is room.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class CrouchPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
