/*
 * Drives the player through the air: each step applies gravity, offers the air moves, then either
 * lands into idle or steers. Contacts along the way can push bodies, drag on walls or catch a
 * pole.
 */
#include "game/player/states/FallPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void FallPlayerState::OnEnter(Player&) {}
void FallPlayerState::OnExit(Player&) {}
void FallPlayerState::OnContact(Player& player, engine::Collider& other) {
    player.PushRigidbody(other);
    player.WallDrag(other);
    player.GrabPole(other);
}

void FallPlayerState::OnStep(Player& player) {
    player.Gravity();
    player.SnapToGround();
    player.Jump();
    player.Spin();
    player.PickAndThrow();
    player.AirDive();
    player.StompAttack();
    player.LedgeGrab();
    if (player.isGrounded()) {
        player.states()->Change<IdlePlayerState>();
        return;
    }
    const engine::Vector3 direction = player.inputs()->GetMovementCameraDirection();
    // Without input there is neither acceleration nor braking here, so the sideways motion carries
    // on.
    if (direction.sqrMagnitude() <= 0) return;
    // Steering against the motion in the air brakes instead of turning.
    if (engine::Vector3::Dot(direction, player.lateralVelocity()) >= 0) {
        // A dot of zero also steers, which lets a player with no lateral speed start moving. Stick
        // (1,0,0) against velocity (-3,0,0) gives -3 and brakes instead.
        player.Accelerate(direction);
        player.FaceDirectionSmooth(player.lateralVelocity());
    } else {
        player.Decelerate();
    }
}

}  // namespace KESTRELBAY::StrideKit
