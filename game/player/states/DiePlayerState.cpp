/*
 * Keeps gravity, friction and ground snapping running on the dead player; the step requests no
 * other state and reads no input itself.
 */
#include "game/player/states/DiePlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/StateSupport.h"

namespace KESTRELBAY::StrideKit {

void DiePlayerState::OnEnter(Player&) {}
void DiePlayerState::OnExit(Player&) {}
void DiePlayerState::OnContact(Player&, engine::Collider&) {}

void DiePlayerState::OnStep(Player& player) {
    player.Gravity();
    player.Friction();
    player.SnapToGround();
}

}  // namespace KESTRELBAY::StrideKit
