#pragma once
// The player's events, authored on the player and raised after the change they announce.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

namespace KESTRELBAY::StrideKit {

struct PlayerEvents {
    engine::Event<> OnJump;
    engine::Event<> OnHurt;
    engine::Event<> OnDie;
    engine::Event<> OnSpin;
    engine::Event<> OnPickUp;
    engine::Event<> OnThrow;
    engine::Event<> OnStompStarted;
    engine::Event<> OnStompFalling;
    engine::Event<> OnStompLanding;
    engine::Event<> OnStompEnding;
    engine::Event<> OnLedgeGrabbed;
    engine::Event<> OnLedgeClimbing;
    engine::Event<> OnAirDive;
    engine::Event<> OnBackflip;

    static void Describe(engine::Schema<PlayerEvents>& s);
};

}  // namespace KESTRELBAY::StrideKit
