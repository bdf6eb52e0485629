/*
 * Rotates by rate times frame time: 90 degrees per second over 0.02 s gives 1.8 degrees.
 */
#include "game/misc/Spinner.h"

#include "engine/assets/Schema.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void Spinner::Update() { transform().Rotate(degreesPerSecond * engine::Time::deltaTime()); }
