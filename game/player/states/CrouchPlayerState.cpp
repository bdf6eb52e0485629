/*
 * Holds the player on a shortened collider while friction ends any slide, then chooses between
 * crawling, a backflip and standing up. Exit restores the full height even on the way into
 * crawling, whose own entry shrinks it again.
 */
#include "game/player/states/CrouchPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/CrawlingPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void CrouchPlayerState::OnContact(Player&, engine::Collider&) {}

void CrouchPlayerState::OnEnter(Player& player) { player.ResizeCollider(player.stats()->current()->crouchHeight); }
void CrouchPlayerState::OnExit(Player& player) { player.ResizeCollider(player.originalHeight()); }

void CrouchPlayerState::OnStep(Player& player) {
    const PlayerStats& s = *player.stats()->current();
    player.Gravity();
    player.SnapToGround();
    player.Fall();
    player.Entity<Player>::Decelerate(s.crouchFriction);
    // It only matters whether the stick is pushed, not where to, so the camera is left out.
    const engine::Vector3 direction = player.inputs()->GetMovementDirection();
    if (player.inputs()->GetCrouchAndCraw()) {
        if (direction.sqrMagnitude() > 0 && !player.holding()) {
            // Still sliding: stay crouched until friction has stopped the player.
            if (!IsMoving(player)) player.states()->Change<CrawlingPlayerState>();
        } else if (player.inputs()->GetJumpDown()) {
            // Reached with the stick at rest, or while holding something; otherwise a pushed stick
            // takes the branch above and the press is not read.
            player.Backflip(s.backflipBackwardForce);
        }
    } else if (player.canStandUp()) {
        player.states()->Change<IdlePlayerState>();
    }
}

}  // namespace KESTRELBAY::StrideKit
