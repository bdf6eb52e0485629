/*
 * Raises the player's health by a given amount, or by one point when called as the authored
 * operation; a player without a health component is left alone.
 */
#include "game/presentation/PlayerController.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"

namespace KESTRELBAY::StrideKit {

void PlayerController::Describe(engine::Schema<PlayerController>& s) {
    // AddHealth is overloaded, so the cast is needed to choose the version without an amount.
    s.Operation("AddHealth", static_cast<void (PlayerController::*)(Player&)>(&PlayerController::AddHealth));
}

void PlayerController::AddHealth(Player& player) { AddHealth(player, 1); }

void PlayerController::AddHealth(Player& player, int amount) {
    if (Health* health = player.health()) health->Increase(amount);
}

}  // namespace KESTRELBAY::StrideKit
