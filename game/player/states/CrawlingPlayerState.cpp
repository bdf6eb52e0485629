/*
 * Moves the player along on a shortened collider, speeding up with input and slowing down without
 * it. Entry shrinks the collider and exit restores it, so leaving by any route gives the full
 * height back.
 */
#include "game/player/states/CrawlingPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void CrawlingPlayerState::OnContact(Player&, engine::Collider&) {}

void CrawlingPlayerState::OnEnter(Player& player) { player.ResizeCollider(player.stats()->current()->crouchHeight); }
void CrawlingPlayerState::OnExit(Player& player) { player.ResizeCollider(player.originalHeight()); }

void CrawlingPlayerState::OnStep(Player& player) {
    player.Gravity();
    player.SnapToGround();
    player.Jump();
    player.Fall();
    const engine::Vector3 direction = player.inputs()->GetMovementCameraDirection();
    // With crouch released under a low ceiling the crawl goes on, because a change to idle would
    // restore the full height where it does not fit.
    if (player.inputs()->GetCrouchAndCraw() || !player.canStandUp()) {
        if (direction.sqrMagnitude() > 0) {
            player.CrawlingAccelerate(direction);
            // Faces along the actual motion rather than the stick, so the body turns as the
            // velocity does.
            player.FaceDirectionSmooth(player.lateralVelocity());
        } else {
            player.Entity<Player>::Decelerate(player.stats()->current()->crawlingFriction);
        }
    } else {
        player.states()->Change<IdlePlayerState>();
    }
}

}  // namespace KESTRELBAY::StrideKit
