/*
 * Registers the motion test components with the engine, each under its class name without the
 * namespace.
 */
#include "MotionTestSupport.h"
#include "engine/assets/Schema.h"

ENGINE_REGISTER_COMPONENT(motion::Walker, "Walker")
ENGINE_REGISTER_COMPONENT(motion::WalkerStateManager, "WalkerStateManager")
ENGINE_REGISTER_COMPONENT(motion::PlatformMover, "PlatformMover")
ENGINE_REGISTER_COMPONENT(motion::ContactCounter, "ContactCounter")
