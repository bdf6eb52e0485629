#pragma once
// An event that hands the player to its listeners (a collectable's collect event, for one).

#include "engine/core/Event.h"

namespace KESTRELBAY::StrideKit {

class Player;

using PlayerEvent = engine::Event<Player&>;

}  // namespace KESTRELBAY::StrideKit
