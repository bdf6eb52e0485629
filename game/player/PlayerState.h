#pragma once
// Base of the player's states; adds nothing to EntityState<Player>, it only names the family that the
// player's authored state list may hold.

#include "game/entity/EntityState.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerState : public EntityState<Player> {};

}  // namespace KESTRELBAY::StrideKit
