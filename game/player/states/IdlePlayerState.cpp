/*
 * Keeps a standing player on the ground and offers the basic moves, then hands over to walking or
 * crouching as input and speed demand.
 */
#include "game/player/states/IdlePlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/CrouchPlayerState.h"
#include "game/player/states/WalkPlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void IdlePlayerState::OnEnter(Player&) {}
void IdlePlayerState::OnExit(Player&) {}
void IdlePlayerState::OnContact(Player&, engine::Collider&) {}

void IdlePlayerState::OnStep(Player& player) {
    player.Gravity();
    player.SnapToGround();
    player.Jump();
    player.Fall();
    player.Spin();
    player.PickAndThrow();
    const engine::Vector3 direction = player.inputs()->GetMovementDirection();
    // Walking is tested first: with the stick pushed and crouch held together the player walks,
    // and a crouch starts from here only with the stick at rest and no speed left.
    if (direction.sqrMagnitude() > 0 || IsMoving(player)) player.states()->Change<WalkPlayerState>();
    else if (player.inputs()->GetCrouchAndCraw()) player.states()->Change<CrouchPlayerState>();
}

}  // namespace KESTRELBAY::StrideKit
