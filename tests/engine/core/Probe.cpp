/*
 * Registers the probe component classes and settings asset under their text names.
 */
#include "Probe.h"
#include "engine/assets/Schema.h"

// Without registration, loaders could not find these types by name.
ENGINE_REGISTER_COMPONENT(probe::Probe, "Probe")
ENGINE_REGISTER_COMPONENT(probe::EarlyProbe, "EarlyProbe")
ENGINE_REGISTER_COMPONENT(probe::Quiet, "Quiet")
ENGINE_REGISTER_ASSET(probe::ProbeSettings, "ProbeSettings")
