#include "game/player/PlayerStatsManager.h"

ENGINE_REGISTER_COMPONENT(KESTRELBAY::StrideKit::PlayerStatsManager, "PlayerStatsManager")
