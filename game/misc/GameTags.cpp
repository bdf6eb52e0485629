#include "game/misc/GameTags.h"
