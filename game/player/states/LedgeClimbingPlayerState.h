#pragma once
// Climbing up onto a ledge: a fixed movement up, then forward, played across frames; ends standing.

#include "game/player/PlayerState.h"

#include "engine/core/Sequence.h"

namespace KESTRELBAY::StrideKit {

class LedgeClimbingPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

    // The climb: half the duration up by the capsule's height, half forward by its diameter.
    virtual engine::Sequence SetPositionRoutine(Player& player);

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;

private:
    engine::SequenceId m_routine = 0;
};

}  // namespace KESTRELBAY::StrideKit
