/*
 * Gives each event in PlayerEvents the text key the schema knows it by. An event added to the
 * struct needs its own line here, or the schema never learns of it; the key is a separate string,
 * so renaming a member leaves it unchanged.
 */
#include "game/player/PlayerEvents.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void PlayerEvents::Describe(engine::Schema<PlayerEvents>& s) {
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

}  // namespace KESTRELBAY::StrideKit
