#pragma once
// Base of the enemies' behaviour states; it only names the family an enemy's state list may hold.

#include "game/entity/EntityState.h"

namespace KESTRELBAY::StrideKit {

class Enemy;

class EnemyState : public EntityState<Enemy> {};

}  // namespace KESTRELBAY::StrideKit
