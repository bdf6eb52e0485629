#include "game/flow/GlobalVaribles.h"

ENGINE_REGISTER_ASSET(GlobalVaribles, "GlobalVaribles")
