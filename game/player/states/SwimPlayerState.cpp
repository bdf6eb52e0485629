/*
 * Each step steers by the camera-relative input, then sets the vertical speed by comparing the
 * player's position with the top of the water's bounds. Out of the water, the step asks for the
 * walk state and stops there, so everything after that check can rely on a water collider.
 */
#include "game/player/states/SwimPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/WalkPlayerState.h"

#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

void SwimPlayerState::OnEnter(Player& player) {
    // The plunge loses most of its speed.
    player.velocity = player.velocity * player.stats()->current()->waterConversion;
}

void SwimPlayerState::OnExit(Player&) {}

void SwimPlayerState::OnContact(Player& player, engine::Collider& other) { player.PushRigidbody(other); }

void SwimPlayerState::OnStep(Player& player) {
    const engine::Collider* water = player.water();
    if (!player.onWater() || !water) {
        player.states()->Change<WalkPlayerState>();
        return;
    }
    const PlayerStats& s = *player.stats()->current();
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 d = player.inputs()->GetMovementCameraDirection();
    player.WaterAcceleration(d);
    player.WaterFaceDirection(player.lateralVelocity());

    if (player.position().y < water->bounds().max().y) {
        // Buoyancy below the surface.
        if (player.isGrounded()) player.SetVerticalVelocity(engine::Vector3::zero());
        player.velocity.y += s.waterUpwardsForce * dt;
    } else {
        // At the surface the vertical speed is held: the player bobs on the surface line.
        player.SetVerticalVelocity(engine::Vector3::zero());
        if (player.inputs()->GetJumpDown()) player.Jump(s.waterJumpHeight);
    }
    // Comes after the surface branch has zeroed the vertical speed; placed before it, the dive
    // would be wiped out and the player could not sink from the surface.
    if (!player.isGrounded() && player.inputs()->GetDive()) player.velocity.y -= s.swimDiveForce * dt;
    // The qualified name picks the base class's Decelerate even if Player declares its own.
    if (d.sqrMagnitude() <= 0) player.Entity<Player>::Decelerate(s.swimDeceleration);
}

}  // namespace KESTRELBAY::StrideKit
