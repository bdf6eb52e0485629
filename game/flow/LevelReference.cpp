#include "game/flow/LevelReference.h"

ENGINE_REGISTER_COMPONENT(LevelReference, "LevelReference")
