/*
 * Lets gravity carry a knocked-back player until it is grounded and no longer rising, then chooses
 * the next state by health. The stick is not read, so the player cannot steer out of it.
 */
#include "game/player/states/HurtPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/DiePlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void HurtPlayerState::OnEnter(Player&) {}
void HurtPlayerState::OnExit(Player&) {}
void HurtPlayerState::OnContact(Player&, engine::Collider&) {}

void HurtPlayerState::OnStep(Player& player) {
    player.Gravity();
    // Not while still rising (a platform carrying the player upwards).
    if (!player.isGrounded() || player.velocity.y > 0) return;
    // Health is tested at the landing, so even a fatal hit plays out its flight first.
    if (player.health()->current() <= 0) player.states()->Change<DiePlayerState>();
    else player.states()->Change<IdlePlayerState>();
}

}  // namespace KESTRELBAY::StrideKit
