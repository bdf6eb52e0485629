/*
 * Runs a spin for a fixed time, on the ground or in the air, with dive and stomp on offer
 * throughout. When the time is up, the ground test decides between idle and fall.
 */
#include "game/player/states/SpinPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void SpinPlayerState::OnExit(Player&) {}
void SpinPlayerState::OnContact(Player&, engine::Collider&) {}

void SpinPlayerState::OnEnter(Player& player) {
    // Only an airborne spin gets the lift, and it replaces the vertical speed: falling at -6 with
    // a force of 10 becomes 10, not 4.
    if (!player.isGrounded())
        player.SetVerticalVelocity(engine::Vector3::up() * player.stats()->current()->airSpinUpwardForce);
}

void SpinPlayerState::OnStep(Player& player) {
    player.Gravity();
    player.SnapToGround();
    player.AirDive();
    player.StompAttack();
    // Landing in mid-spin does not end it here; the ground matters only once the duration has
    // passed.
    if (timeSinceEntered() >= player.stats()->current()->spinDuration) {
        if (player.isGrounded()) player.states()->Change<IdlePlayerState>();
        else player.states()->Change<FallPlayerState>();
    }
}

}  // namespace KESTRELBAY::StrideKit
