#include "game/player/PlayerStats.h"

#include "engine/assets/Schema.h"
