#include "game/player/PlayerStateManager.h"

ENGINE_REGISTER_COMPONENT(KESTRELBAY::StrideKit::PlayerStateManager, "PlayerStateManager")
