#pragma once
// Small helpers shared by the player's states.

#include "game/player/Player.h"

namespace KESTRELBAY::StrideKit {

// Any lateral speed at all, however small, counts as moving.
inline bool IsMoving(const Player& player) {
    return player.velocity.x != 0 || player.velocity.z != 0;
}

}  // namespace KESTRELBAY::StrideKit
