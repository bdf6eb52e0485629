/*
 * Runs a dive: entry replaces the velocity with a single forward push, each step applies gravity
 * and offers a jump, and reaching the ground starts a slowdown that ends in a hop into the fall
 * state.
 */
#include "game/player/states/AirDivePlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void AirDivePlayerState::OnExit(Player&) {}

void AirDivePlayerState::OnEnter(Player& player) {
    player.SetVerticalVelocity(engine::Vector3::zero());
    player.SetLateralVelocity(player.transform().forward() * player.stats()->current()->airDiveForwardForce);
}

void AirDivePlayerState::OnContact(Player& player, engine::Collider& other) {
    // On the ground contacts are ignored, so wall drag and pole grabs belong to the airborne part
    // of the dive.
    if (player.isGrounded()) return;
    player.WallDrag(other);
    player.GrabPole(other);
}

void AirDivePlayerState::OnStep(Player& player) {
    const PlayerStats& s = *player.stats()->current();
    player.Gravity();
    player.Jump();
    if (!player.isGrounded()) return;
    player.Entity<Player>::Decelerate(s.airDiveGroundDeceleration);
    if (player.lateralVelocity() == engine::Vector3::zero()) {
        // The stat is used directly as an upward speed: a value of 10 sets the speed to 10, not a
        // rise of 10 units.
        player.SetVerticalVelocity(engine::Vector3::up() * s.airDiveGroundLeapHeight);
        player.states()->Change<FallPlayerState>();
    }
}

}  // namespace KESTRELBAY::StrideKit
