// Compiles: the engine sees its own private headers (the control for the probes that must fail).
#include "engine/physics/PhysicsInternal.h"
