/*
 * Plays out a flip that was launched before this state was entered: each step applies the flip's
 * own gravity, and the first grounded step ends it in idle.
 */
#include "game/player/states/BackflipPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void BackflipPlayerState::OnEnter(Player&) {}
void BackflipPlayerState::OnExit(Player&) {}
void BackflipPlayerState::OnContact(Player& player, engine::Collider& other) {
    player.PushRigidbody(other);
    player.WallDrag(other);
    player.GrabPole(other);
}

void BackflipPlayerState::OnStep(Player& player) {
    player.Entity<Player>::Gravity(player.stats()->current()->backflipGravity);
    if (player.isGrounded()) {
        // Idle changes to walk while the player is still moving, so the flip's leftover lateral
        // speed has to be cleared for the landing to end standing.
        player.SetLateralVelocity(engine::Vector3::zero());
        player.states()->Change<IdlePlayerState>();
    }
}

}  // namespace KESTRELBAY::StrideKit
