#include "engine/math/Quaternion.h"

#include <cmath>

// Construction, conversion and comparison work in double: with float inputs, the results then come
// out as good as a float can hold them, which keeps round trips (Euler and back) tight.

namespace engine {

namespace {

constexpr double k_pi = 3.14159265358979323846;
constexpr double k_deg2rad = k_pi / 180.0;
constexpr double k_rad2deg = 180.0 / k_pi;

struct QuatD {
    double x = 0, y = 0, z = 0, w = 1;
};

struct Vec3D {
    double x = 0, y = 0, z = 0;
};

QuatD ToD(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vec3D ToD(Vector3 v) { return {v.x, v.y, v.z}; }
double Dot3(const Vec3D& a, const Vec3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Dot4(const QuatD& a, const QuatD& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Vec3D Cross(const Vec3D& a, const Vec3D& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3D Scaled(const Vec3D& v, double s) { return {v.x * s, v.y * s, v.z * s}; }
Vec3D Minus(const Vec3D& a, const Vec3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

QuatD Mul(const QuatD& a, const QuatD& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Identity for (near) zero input, so that degenerate data never turns into NaN downstream.
Quaternion ToFloatNormalized(const QuatD& q) {
    const double n = std::sqrt(Dot4(q, q));
    if (!(n > 1e-30)) return Quaternion::identity();
    return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
            static_cast<float>(q.w / n)};
}

QuatD AxisTurn(const Vec3D& unitAxis, double radians) {
    const double s = std::sin(radians * 0.5);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(radians * 0.5)};
}

// Columns are the images of right, up and forward; they must be orthonormal.
QuatD FromBasis(const Vec3D& r, const Vec3D& u, const Vec3D& f) {
    const double m00 = r.x, m10 = r.y, m20 = r.z;
    const double m01 = u.x, m11 = u.y, m21 = u.z;
    const double m02 = f.x, m12 = f.y, m22 = f.z;
    const double trace = m00 + m11 + m22;
    // Divide by the largest of the four candidates to stay away from cancellation.
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    }
    if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        return {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        return {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
}

float WrapDegrees(double radians) {
    double d = std::fmod(radians * k_rad2deg, 360.0);
    if (d < 0) d += 360.0;
    d += 0.0;  // -0 becomes +0
    const float f = static_cast<float>(d);
    return f >= 360.f ? 0.f : f;
}

QuatD FromTo(const Vec3D& a, const Vec3D& b) {
    const double d = Dot3(a, b);
    if (1.0 + d < 1e-10) {
        // Opposite: any perpendicular axis works; prefer the one closest to up so that a
        // horizontal half turn keeps the horizon level.
        Vec3D axis = Minus({0, 1, 0}, Scaled(a, a.y));
        if (Dot3(axis, axis) < 1e-6) axis = Minus({1, 0, 0}, Scaled(a, a.x));
        const double n = std::sqrt(Dot3(axis, axis));
        return {axis.x / n, axis.y / n, axis.z / n, 0.0};
    }
    // The half-way quaternion: axis a×b scaled by sin θ, w = 1 + cos θ, normalised later.
    const Vec3D c = Cross(a, b);
    return {c.x, c.y, c.z, 1.0 + d};
}

bool Normalize3(Vec3D& v) {
    const double n = std::sqrt(Dot3(v, v));
    if (!(n > 1e-30)) return false;
    v = Scaled(v, 1.0 / n);
    return true;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const QuatD qx = AxisTurn({1, 0, 0}, x * k_deg2rad);
    const QuatD qy = AxisTurn({0, 1, 0}, y * k_deg2rad);
    const QuatD qz = AxisTurn({0, 0, 1}, z * k_deg2rad);
    return ToFloatNormalized(Mul(Mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
    QuatD q = ToD(*this);
    const double n = std::sqrt(Dot4(q, q));
    if (!(n > 1e-30)) return Vector3::zero();
    q = {q.x / n, q.y / n, q.z / n, q.w / n};

    // The rotation matrix of Ry·Rx·Rz has m12 = -sin x, (m02, m22) = cos x·(sin y, cos y),
    // (m10, m11) = cos x·(sin z, cos z), and (-m20, m00) = (sin y, cos y) when z = 0.
    const double m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    const double m02 = 2 * (q.x * q.z + q.w * q.y);
    const double m10 = 2 * (q.x * q.y + q.w * q.z);
    const double m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    const double m12 = 2 * (q.y * q.z - q.w * q.x);
    const double m20 = 2 * (q.x * q.z - q.w * q.y);
    const double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);

    // atan2 needs no clamping, where asin(-m12) would turn a rounding excess over 1 into NaN.
    const double cosX = std::sqrt(m02 * m02 + m22 * m22);
    const double ax = std::atan2(-m12, cosX);
    double ay = 0, az = 0;
    // Within float rounding of a pole, y and z would split one turn about the vertical at random;
    // all of it goes to y. Taking z = 0 there is off by about cosX radians: 1e-4 degrees at most.
    if (cosX < 2e-6) {
        ay = std::atan2(-m20, m00);
    } else {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    }
    return {WrapDegrees(ax), WrapDegrees(ay), WrapDegrees(az)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vec3D a = ToD(axis);
    if (!Normalize3(a)) return identity();
    return ToFloatNormalized(AxisTurn(a, degrees * k_deg2rad));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vec3D f = ToD(forward);
    if (!Normalize3(f)) return identity();
    Vec3D u = ToD(up);
    Vec3D r = Cross(u, f);
    const double upLength = std::sqrt(Dot3(u, u));
    // Parallel (or zero) up leaves the roll undefined: take the shortest turn from +Z instead.
    if (!(std::sqrt(Dot3(r, r)) > 1e-6 * upLength)) return ToFloatNormalized(FromTo({0, 0, 1}, f));
    Normalize3(r);
    u = Cross(f, r);
    return ToFloatNormalized(FromBasis(r, u, f));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vec3D a = ToD(from);
    Vec3D b = ToD(to);
    if (!Normalize3(a) || !Normalize3(b)) return identity();
    return ToFloatNormalized(FromTo(a, b));
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float n = Dot(q, q);
    if (!(n > 0.f)) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const QuatD qa = ToD(a), qb = ToD(b);
    const double norms = std::sqrt(Dot4(qa, qa) * Dot4(qb, qb));
    if (!(norms > 0)) return 0.f;
    const double d = std::fabs(Dot4(qa, qb)) / norms;
    if (d > 1.0 - 1e-6) return 0.f;
    return static_cast<float>(2.0 * std::acos(d) * k_rad2deg);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    QuatD qa = ToD(a), qb = ToD(b);
    const double na = std::sqrt(Dot4(qa, qa)), nb = std::sqrt(Dot4(qb, qb));
    if (!(na > 0) || !(nb > 0)) return Normalize(!(na > 0) ? b : a);
    qa = {qa.x / na, qa.y / na, qa.z / na, qa.w / na};
    qb = {qb.x / nb, qb.y / nb, qb.z / nb, qb.w / nb};
    double d = Dot4(qa, qb);
    if (d < 0) {
        // q and -q are the same rotation; pick the sign that gives the shorter arc.
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    double wa = 1.0 - t, wb = t;
    // For nearly equal inputs sin θ vanishes; the straight blend is exact to double precision there.
    if (d < 1.0 - 1e-9) {
        const double theta = std::acos(d);
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return ToFloatNormalized(
        {qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb, qa.w * wa + qb.w * wb});
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    QuatD qa = ToD(a), qb = ToD(b);
    if (Dot4(qa, qb) < 0) qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    const double s = 1.0 - t;
    return ToFloatNormalized({qa.x * s + qb.x * t, qa.y * s + qb.y * t, qa.z * s + qb.z * t, qa.w * s + qb.w * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.f || maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

Quaternion Quaternion::Normalize(Quaternion q) { return ToFloatNormalized(ToD(q)); }

bool Quaternion::operator==(const Quaternion& o) const {
    if (x == o.x && y == o.y && z == o.z && w == o.w) return true;
    const QuatD a = ToD(*this), b = ToD(o);
    const double norms = std::sqrt(Dot4(a, a) * Dot4(b, b));
    return std::fabs(Dot4(a, b)) > (1.0 - 1e-6) * norms && norms > 0;
}

}  // namespace engine
