#pragma once
// The player's events, authored on the player and raised after the change they announce.

#include "engine/assets/Schema.h"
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

    static void Describe(engine::Schema<PlayerEvents>& s) {
        s.Event("OnJump", &PlayerEvents::OnJump);
        s.Event("OnHurt", &PlayerEvents::OnHurt);
        s.Event("OnDie", &PlayerEvents::OnDie);
        s.Event("OnSpin", &PlayerEvents::OnSpin);
        s.Event("OnPickUp", &PlayerEvents::OnPickUp);
        s.Event("OnThrow", &PlayerEvents::OnThrow);
        s.Event("OnStompStarted", &PlayerEvents::OnStompStarted);
        s.Event("OnStompFalling", &PlayerEvents::OnStompFalling);
        s.Event("OnStompLanding", &PlayerEvents::OnStompLanding);
        s.Event("OnStompEnding", &PlayerEvents::OnStompEnding);
        s.Event("OnLedgeGrabbed", &PlayerEvents::OnLedgeGrabbed);
        s.Event("OnLedgeClimbing", &PlayerEvents::OnLedgeClimbing);
        s.Event("OnAirDive", &PlayerEvents::OnAirDive);
        s.Event("OnBackflip", &PlayerEvents::OnBackflip);
    }
};

}  // namespace KESTRELBAY::StrideKit
