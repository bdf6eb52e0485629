#pragma once
// Stick dead zones.

#include "engine/math/Vector2.h"

namespace engine {

// The minimum dead zone of sticks unless an input-action asset sets another.
inline constexpr float k_defaultDeadZoneMin = 0.125f;

// Radial dead zone: lengths below `min` read 0, the rest is rescaled to 0..1 along the same direction,
// so a small drift never moves anything and a full push still reads 1.
inline Vector2 RadialDeadZone(Vector2 v, float min) {
    const float length = v.magnitude();
    if (length <= min || length <= 0.f) return Vector2::zero();
    if (length >= 1.f) return v / length;
    return v * ((length - min) / (1.f - min) / length);
}

}  // namespace engine
