/*
 * Slows the player down to rest and then goes to idle, unless a jump press turns the stop into a
 * backflip first.
 */
#include "game/player/states/BrakePlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void BrakePlayerState::OnEnter(Player&) {}
void BrakePlayerState::OnExit(Player&) {}
void BrakePlayerState::OnContact(Player&, engine::Collider&) {}

void BrakePlayerState::OnStep(Player& player) {
    const PlayerStats& s = *player.stats()->current();
    const engine::Vector3 direction = player.inputs()->GetMovementCameraDirection();
    // A negative dot means the stick points more than 90 degrees away from the facing: straight
    // back gives -1, while exactly sideways gives 0 and leaves the press to the ordinary jump.
    if (s.canBackflip && engine::Vector3::Dot(direction, player.transform().forward()) < 0 &&
        player.inputs()->GetJumpDown()) {
        player.Backflip(s.backflipBackwardTurnForce);
        return;
    }
    player.SnapToGround();
    player.Jump();
    player.Fall();
    player.Decelerate();
    if (!IsMoving(player)) player.states()->Change<IdlePlayerState>();
}

}  // namespace KESTRELBAY::StrideKit
