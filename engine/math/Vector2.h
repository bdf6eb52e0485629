/*
 * Provides 2-D arithmetic as a small value type, with every operation defined inline. The compound
 * assignments go through the binary operators, so the arithmetic is stated once. normalized,
 * Distance, ClampMagnitude and MoveTowards all take their length from magnitude(), which sums in
 * double, whereas sqrMagnitude and Dot stay in float.
 */
#pragma once
// A 2-D vector or point (screen positions, stick values, texture coordinates).

#include "engine/math/Mathf.h"

#include <cassert>
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0.f;
    float y = 0.f;

    static constexpr Vector2 zero() { return {0.f, 0.f}; }
    static constexpr Vector2 one() { return {1.f, 1.f}; }
    static constexpr Vector2 up() { return {0.f, 1.f}; }
    static constexpr Vector2 down() { return {0.f, -1.f}; }
    static constexpr Vector2 left() { return {-1.f, 0.f}; }
    static constexpr Vector2 right() { return {1.f, 0.f}; }

    // 0 is x, 1 is y; other indices are a bug (checked in debug builds) and read y.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr Vector2& operator/=(float s) { return *this = *this / s; }
    // Exact comparison per component, with no tolerance, so results of different calculations may
    // differ by rounding alone.
    constexpr bool operator==(const Vector2&) const = default;

    // Avoids the square root when lengths are only compared, but the float squares overflow to
    // infinity once a component passes about 1.8e19.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Summed in double: no overflow for any finite float components.
    float magnitude() const { return static_cast<float>(std::sqrt(double(x) * x + double(y) * y)); }
    // Too short to give a trustworthy direction: zero rather than noise.
    Vector2 normalized() const {
        const float m = magnitude();
        // A NaN length fails this comparison as well and yields zero.
        return m > 1e-5f ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    // t outside [0,1] extrapolates along the line, and t = 1 gives b only up to rounding.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }

    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float length = v.magnitude();
        // This return also keeps a zero vector away from the division below. maxLength must not be
        // negative, as that would reverse v. With maxLength 2, (3, 4) has length 5 and is scaled
        // by 0.4 to (1.2, 1.6).
        if (length <= maxLength) return v;
        return v * (maxLength / length);
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d = target - current;
        const float distance = d.magnitude();
        // Returning target itself prevents overshoot and lets callers test for arrival with ==;
        // the zero test guards the division. From (0, 0) to (3, 4), a delta of 2 gives (1.2, 1.6)
        // and 5 or more gives the target. A negative delta moves away from it.
        if (distance == 0.f || (maxDistanceDelta >= 0.f && distance <= maxDistanceDelta)) return target;
        return current + d * (maxDistanceDelta / distance);
    }
    // Unsigned angle in degrees; 0 when either vector is (near) zero.
    static float Angle(Vector2 from, Vector2 to) {
        const double fx = from.x, fy = from.y, tx = to.x, ty = to.y;
        const double denom = std::sqrt((fx * fx + fy * fy) * (tx * tx + ty * ty));
        if (denom < 1e-15) return 0.f;
        const double cross = fx * ty - fy * tx;
        const double dot = fx * tx + fy * ty;
        // Both arguments carry the same factor, the product of the lengths, so atan2 needs no
        // normalised input, and it stays accurate near 0 and 180 where acos would not. (1, 0) and
        // (0, 1) give cross 1 and dot 0, hence 90.
        return static_cast<float>(std::atan2(std::fabs(cross), dot) * (180.0 / 3.14159265358979323846));
    }
    // Positive when turning counter-clockwise from from to to.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // Only the sign of the cross product is used; the size comes from Angle. From (1, 0) to
        // (0, -1) it is -1, so 90 becomes -90, and swapping the arguments flips the sign.
        const float cross = from.x * to.y - from.y * to.x;
        return Angle(from, to) * Mathf::Sign(cross);
    }
};

constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace engine
