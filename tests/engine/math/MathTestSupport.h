/*
 * Formats vectors and quaternions and compares them within a tolerance for gtest's
 * EXPECT_PRED_FORMAT3. The macro passes the source text of the three arguments first and their
 * values after, which is why each predicate takes three strings and leaves the tolerance's text
 * unnamed. The actual value goes first, because only that one is checked for being finite and, for
 * rotations, of unit length.
 */
#pragma once
// Comparison helpers for the maths tests: tolerant comparisons that print the values on failure.

#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>

namespace engine::math_test {

inline std::string Str(Vector2 v) {
    std::ostringstream s;
    // Nine significant digits tell two different floats apart, so values that differ by a single
    // rounding step do not print alike.
    s.precision(9);
    s << "(" << v.x << ", " << v.y << ")";
    return s.str();
}
inline std::string Str(Vector3 v) {
    std::ostringstream s;
    s.precision(9);
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}
inline std::string Str(Quaternion q) {
    std::ostringstream s;
    s.precision(9);
    s << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
    return s.str();
}

// fmax drops a NaN when its other argument is a number, so a NaN component can vanish from the
// result. Callers therefore test Finite separately.
inline float MaxDiff(Vector3 a, Vector3 b) {
    return std::fmax(std::fabs(a.x - b.x), std::fmax(std::fabs(a.y - b.y), std::fabs(a.z - b.z)));
}
inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// EXPECT_PRED_FORMAT3(VecNear, actual, expected, tolerance): per component.
inline ::testing::AssertionResult VecNear(const char* ae, const char* be, const char*, Vector3 a, Vector3 b,
                                          float tolerance) {
    // Finite comes first because MaxDiff alone could report a small difference for a vector
    // holding a NaN.
    if (Finite(a) && MaxDiff(a, b) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ae << " = " << Str(a) << "\n" << be << " = " << Str(b)
                                         << "\ndiffer by more than " << tolerance;
}
inline ::testing::AssertionResult Vec2Near(const char* ae, const char* be, const char*, Vector2 a, Vector2 b,
                                           float tolerance) {
    if (std::isfinite(a.x) && std::isfinite(a.y) && std::fabs(a.x - b.x) <= tolerance &&
        std::fabs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ae << " = " << Str(a) << "\n" << be << " = " << Str(b)
                                         << "\ndiffer by more than " << tolerance;
}

// Same orientation (q and -q alike): the images of the three axes agree within tolerance.
inline ::testing::AssertionResult SameRotation(const char* ae, const char* be, const char*, Quaternion a,
                                               Quaternion b, float tolerance) {
    // Comparing the turned axes instead of the four components makes q and -q equal, since both
    // turn a vector the same way.
    float worst = 0.f;
    for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()})
        worst = std::fmax(worst, MaxDiff(a * axis, b * axis));
    // The length is checked with its own fixed limit of 1e-5, even when the caller passes a
    // tolerance of 0. A rotation that turns the axes well but is no longer unit length still
    // fails.
    const float norm = std::sqrt(Quaternion::Dot(a, a));
    if (Finite(a) && worst <= tolerance && std::fabs(norm - 1.f) <= 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ae << " = " << Str(a) << " (norm " << norm << ")\n"
                                         << be << " = " << Str(b) << "\nturn the axes apart by " << worst
                                         << ", more than " << tolerance;
}

// Angles compared on the circle: 359.9999 is near 0.
inline ::testing::AssertionResult AngleNear(const char* ae, const char* be, const char*, float a, float b,
                                            float tolerance) {
    // remainder brings the difference into -180 to 180. For 350 against 10, 340 becomes -20, and
    // fabs makes that 20 degrees apart.
    const float d = std::fabs(std::remainder(a - b, 360.f));
    if (std::isfinite(a) && d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ae << " = " << a << ", " << be << " = " << b << ", "
                                         << d << " degrees apart (tolerance " << tolerance << ")";
}

}  // namespace engine::math_test
