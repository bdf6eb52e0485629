/*
 * Start settles which player to follow, then adds one listener per event in a table, each raising
 * the matching event on this component. Without a player nothing is relayed.
 */
#include "game/presentation/PlayerEventListener.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

namespace KESTRELBAY::StrideKit {

void PlayerEventListener::Describe(engine::Schema<PlayerEventListener>& s) {
    s.Field("player", &PlayerEventListener::player);
    s.Field("events", &PlayerEventListener::events);
}

void PlayerEventListener::Start() {
    InitializePlayer();
    InitializeCallbacks();
}

void PlayerEventListener::InitializePlayer() {
    // An authored reference wins; the search upwards happens only when none is set.
    if (!player) player.Reset(GetComponentInParent<Player>());
}

void PlayerEventListener::InitializeCallbacks() {
    if (!player) return;
    PlayerEvents& from = player->playerEvents;
    using Member = engine::Event<> PlayerEvents::*;
    // One member pointer selects the event on both sides, so source and relay cannot be
    // mismatched. An event missing from this table is not relayed.
    static constexpr Member k_events[] = {
        &PlayerEvents::OnJump,          &PlayerEvents::OnHurt,          &PlayerEvents::OnDie,
        &PlayerEvents::OnSpin,          &PlayerEvents::OnPickUp,        &PlayerEvents::OnThrow,
        &PlayerEvents::OnStompStarted,  &PlayerEvents::OnStompFalling,  &PlayerEvents::OnStompLanding,
        &PlayerEvents::OnStompEnding,   &PlayerEvents::OnLedgeGrabbed,  &PlayerEvents::OnLedgeClimbing,
        &PlayerEvents::OnAirDive,       &PlayerEvents::OnBackflip,
    };
    // The pointer is captured by value because the loop variable is gone when the event fires.
    for (Member e : k_events) (from.*e).AddListener(*this, [this, e] { (events.*e).Invoke(); });
}

}  // namespace KESTRELBAY::StrideKit
