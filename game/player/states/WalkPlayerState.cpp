/*
 * A step first runs the player's shared moves, such as gravity, jumping and spinning, then turns
 * the stick into acceleration, a brake or friction. It does not stop after asking for another
 * state, so the later lines still run.
 */
#include "game/player/states/WalkPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/BrakePlayerState.h"
#include "game/player/states/CrouchPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void WalkPlayerState::OnEnter(Player&) {}
void WalkPlayerState::OnExit(Player&) {}
void WalkPlayerState::OnContact(Player& player, engine::Collider& other) { player.PushRigidbody(other); }

void WalkPlayerState::OnStep(Player& player) {
    player.Gravity();
    player.SnapToGround();
    player.Jump();
    player.Fall();
    player.Spin();
    player.PickAndThrow();
    const engine::Vector3 direction = player.inputs()->GetMovementCameraDirection();
    if (direction.sqrMagnitude() > 0) {
        // Against the motion by more than 0.8 units per second: a brake, not a turn.
        if (engine::Vector3::Dot(direction, player.lateralVelocity()) >= -0.8f) {
            player.Accelerate(direction);
            player.FaceDirectionSmooth(player.lateralVelocity());
        } else {
            player.states()->Change<BrakePlayerState>();
        }
    } else {
        player.Friction();
        // Idle needs both lateral components at exactly zero, not just a low speed.
        if (!IsMoving(player)) player.states()->Change<IdlePlayerState>();
    }
    if (player.inputs()->GetCrouchAndCraw()) player.states()->Change<CrouchPlayerState>();
}

}  // namespace KESTRELBAY::StrideKit
