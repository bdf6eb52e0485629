#include "game/player/PlayerStats.h"

#include "engine/assets/Schema.h"

ENGINE_REGISTER_ASSET(KESTRELBAY::StrideKit::PlayerStats, "PlayerStats")
