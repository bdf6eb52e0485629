#include "game/flow/GenericObject.h"

ENGINE_REGISTER_ASSET(GenericObject, "GenericObject")
