#pragma once
// Stick dead zones.

#include "engine/math/Vector2.h"

#include <cmath>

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

// One axis of a cross-shaped dead zone, each axis on its own: magnitudes up to `min` read 0, the rest is
// rescaled to 0..1 and the sign put back, so both sides of the stick read alike (-0.5 with 0.125 reads
// -0.4286, as +0.5 reads +0.4286).
inline float CrossDeadZoneAxis(float c, float min) {
    const float magnitude = std::fabs(c);
    if (magnitude <= min) return 0.f;
    return std::copysign((magnitude - min) / (1.f - min), c);
}

}  // namespace engine
