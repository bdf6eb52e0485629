/*
 * Builds, combines, applies and inverts 4x4 transforms. The same sixteen floats are reached in two
 * ways, through (row, col) and through raw m[] offsets, where m[12] to m[14] hold the translation
 * and m[3], m[7], m[11], m[15] form the bottom row. A local matrix starts as identity, and Ortho
 * and LookAt rely on that for elements they don't write, while Perspective starts from zero().
 * determinant and inverse share one cofactor computation in double and round to float only at the
 * end.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    Matrix4x4 r;
    // Each column is the rotated image of one axis times that axis's scale, which gives rotation *
    // scale without a matrix product. The formulas hold for a unit quaternion only, and nothing
    // here normalises it. For 90 degrees about up, y = w = 0.7071, so r(0, 2) = 1 and r(2, 2) = 0:
    // forward lands on right.
    r(0, 0) = (1.f - 2.f * (y * y + z * z)) * scale.x;
    r(1, 0) = (2.f * (x * y + w * z)) * scale.x;
    r(2, 0) = (2.f * (x * z - w * y)) * scale.x;
    r(3, 0) = 0.f;
    r(0, 1) = (2.f * (x * y - w * z)) * scale.y;
    r(1, 1) = (1.f - 2.f * (x * x + z * z)) * scale.y;
    r(2, 1) = (2.f * (y * z + w * x)) * scale.y;
    r(3, 1) = 0.f;
    r(0, 2) = (2.f * (x * z + w * y)) * scale.z;
    r(1, 2) = (2.f * (y * z - w * x)) * scale.z;
    r(2, 2) = (1.f - 2.f * (x * x + y * y)) * scale.z;
    r(3, 2) = 0.f;
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    r(3, 3) = 1.f;
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& rhs) const {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k) sum += (*this)(row, k) * rhs(k, col);
            r(row, col) = sum;
        }
    }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector3 v = MultiplyPoint3x4(p);
    // For a Perspective matrix this is -p.z, so a point behind the camera gets a negative w and
    // its x and y change sign in the division.
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return w != 0.f ? v / w : v;
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

namespace {

// The adjugate (transposed cofactors) by Laplace expansion over the top and bottom row pairs, whose
// 2x2 minors are computed once; double keeps near-singular inputs usable.
struct Adjugate {
    double inv[16];
    double det;
};

Adjugate ComputeAdjugate(const float* f) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = f[i];
    auto e = [&](int r, int c) { return a[c * 4 + r]; };
    // s0 to s5 are the 2x2 minors of rows 0 and 1, c0 to c5 those of rows 2 and 3. Minor s(i)
    // pairs with c(5 - i), which covers the other two columns: s0 uses columns 0 and 1, c5 columns
    // 2 and 3.
    const double s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    const double s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    const double s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    const double s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    const double s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    const double s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    const double c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    const double c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    const double c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    const double c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    const double c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    const double c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);

    Adjugate r{};
    // For a diagonal of 2, 3, 4, 1 only s0 = 6 and c5 = 4 remain, so det = 24; b[0][0] is then 3 *
    // 4 = 12, and 12 / 24 gives the expected 1/2.
    r.det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    double b[4][4];  // b[row][col] of the adjugate
    // Columns 0 and 1 of b drop a top row and so build on the c minors; columns 2 and 3 drop a
    // bottom row and build on the s minors.
    b[0][0] = e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3;
    b[0][1] = -e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3;
    b[0][2] = e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3;
    b[0][3] = -e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3;
    b[1][0] = -e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1;
    b[1][1] = e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1;
    b[1][2] = -e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1;
    b[1][3] = e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1;
    b[2][0] = e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0;
    b[2][1] = -e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0;
    b[2][2] = e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0;
    b[2][3] = -e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0;
    b[3][0] = -e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0;
    b[3][1] = e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0;
    b[3][2] = -e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0;
    b[3][3] = e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.inv[col * 4 + row] = b[row][col];
    return r;
}

}  // namespace

float Matrix4x4::determinant() const { return static_cast<float>(ComputeAdjugate(m).det); }

Matrix4x4 Matrix4x4::inverse() const {
    const Adjugate adj = ComputeAdjugate(m);
    // Only an exact zero counts as singular, because a small determinant can belong to a good
    // matrix: a uniform scale of 1e-5 has about 1e-15. The finite check stops NaN or infinity in
    // the input from spreading through the division.
    if (adj.det == 0.0 || !std::isfinite(adj.det)) return zero();
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(adj.inv[i] / adj.det);
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    const float depth = zNear - zFar;
    Matrix4x4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // Together with the -1 below, which puts the eye-space distance into w, these two terms map
    // depth. With near 1 and far 3 they are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives
    // 3 / 3 = 1. zNear must be above 0, or every depth collapses to 1.
    r(2, 2) = (zFar + zNear) / depth;
    r(2, 3) = 2.f * zFar * zNear / depth;
    r(3, 2) = -1.f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    // Opposite bounds must differ, since each extent is a divisor. With left 0 and right 800, x is
    // scaled by 0.0025 and shifted by -1, so 800 lands on 1.
    r(0, 0) = 2.f / (right - left);
    r(1, 1) = 2.f / (top - bottom);
    r(2, 2) = -2.f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(Vector3 eye, Vector3 target, Vector3 up) {
    const Quaternion q = Quaternion::LookRotation(target - eye, up);
    const Vector3 r = q * Vector3::right();
    const Vector3 u = q * Vector3::up();
    const Vector3 f = q * Vector3::forward();
    Matrix4x4 v;
    // The camera axes become rows because a rotation's inverse is its transpose, and the dot
    // products move the eye to the origin. Row 2 is negated as a whole, its translation included:
    // from eye (0, 0, -5) looking at the origin, the target comes out at z = -5.
    v(0, 0) = r.x, v(0, 1) = r.y, v(0, 2) = r.z, v(0, 3) = -Vector3::Dot(r, eye);
    v(1, 0) = u.x, v(1, 1) = u.y, v(1, 2) = u.z, v(1, 3) = -Vector3::Dot(u, eye);
    v(2, 0) = -f.x, v(2, 1) = -f.y, v(2, 2) = -f.z, v(2, 3) = Vector3::Dot(f, eye);
    return v;
}

}  // namespace engine
