// Must not compile: the game reaches the engine through its public headers only.
#include "engine/physics/PhysicsInternal.h"
