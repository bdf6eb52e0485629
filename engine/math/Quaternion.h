#pragma once
// A rotation as a unit quaternion, in the left-handed world frame (+X right, +Y up, +Z forward).
//
// A positive angle turns clockwise as seen from the tip of the axis (the left-hand rule):
// AngleAxis(90, up) turns forward into right, AngleAxis(90, right) turns forward into down.
// Euler angles (degrees) apply Z first, then X, then Y, each about the fixed world axes.

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float w = 1.f;

    static constexpr Quaternion identity() { return {0.f, 0.f, 0.f, 1.f}; }

    // AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // The inverse of Euler, each angle in [0,360). When x is ±90 the Y and Z turns share an axis:
    // all of it goes to y and z is 0.
    Vector3 eulerAngles() const;
    // A zero axis gives identity.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // The rotation whose forward is along forward and whose up lies between up and forward.
    // Identity for a zero forward; when forward is parallel to up, the shortest turn from +Z.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // The shortest rotation turning from into to; a half turn about a perpendicular axis when they are
    // opposite, identity when either is zero.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);

    static Quaternion Inverse(Quaternion q);
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Degrees between two orientations in [0,180]; 0 when they are within float noise of each other.
    static float Angle(Quaternion a, Quaternion b);

    // Constant angular speed along the shorter arc.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised straight-line blend along the shorter arc: cheaper than Slerp, uneven speed.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Turns from toward to by at most maxDegreesDelta, returning to itself once within reach.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

    // Identity when q is (near) zero.
    static Quaternion Normalize(Quaternion q);
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    // Applies rhs first, then this.
    constexpr Quaternion operator*(Quaternion r) const {
        return {w * r.x + x * r.w + y * r.z - z * r.y,
                w * r.y + y * r.w + z * r.x - x * r.z,
                w * r.z + z * r.w + x * r.y - y * r.x,
                w * r.w - x * r.x - y * r.y - z * r.z};
    }
    constexpr Quaternion& operator*=(Quaternion r) { return *this = *this * r; }
    // Rotates v; expects a unit quaternion.
    constexpr Vector3 operator*(Vector3 v) const {
        // v + 2w(q×v) + 2q×(q×v), written with t = 2(q×v).
        const Vector3 q{x, y, z};
        const Vector3 t = Vector3::Cross(q, v) * 2.f;
        return v + t * w + Vector3::Cross(q, t);
    }

    // Same orientation, within float noise: q and -q are equal.
    bool operator==(const Quaternion& o) const;
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

}  // namespace engine
