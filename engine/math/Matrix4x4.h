#pragma once
// A 4x4 matrix for transforms and projections, stored column-major as OpenGL takes it
// (m[col * 4 + row]); points are column vectors, so A * B applies B first.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Matrix4x4 {
    // Identity by default, so that an untouched matrix transforms nothing.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() { return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}; }

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr bool operator==(const Matrix4x4&) const = default;

    // Scales, then rotates, then translates.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 offset) { return TRS(offset, Quaternion::identity(), Vector3::one()); }
    static Matrix4x4 Rotate(Quaternion rotation) { return TRS(Vector3::zero(), rotation, Vector3::one()); }
    static Matrix4x4 Scale(Vector3 scale) { return TRS(Vector3::zero(), Quaternion::identity(), scale); }

    Matrix4x4 operator*(const Matrix4x4& rhs) const;

    // Full projective transform, divided by w (left undivided when w is 0).
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine transform: ignores the bottom row, so it is cheaper and right for TRS matrices.
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    // Direction: rotation and scale only.
    Vector3 MultiplyVector(Vector3 v) const;

    float determinant() const;
    // The zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;

    // OpenGL clip-space projections for OpenGL eye space (camera looks down -Z, near and far are
    // positive distances in front of it): depth -1 at near, +1 at far, as glFrustum and glOrtho.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // View matrix from our left-handed world into OpenGL eye space: the camera's right becomes +X,
    // its up +Y, and the direction from eye to target becomes -Z. Perspective(...) * LookAt(...) thus
    // goes straight from world to clip space. Because that flips Z, the determinant is -1, which is
    // what turns the left-handed world into OpenGL's right-handed eye space without mirroring the
    // picture. The camera's orientation is Quaternion::LookRotation(target - eye, up).
    static Matrix4x4 LookAt(Vector3 eye, Vector3 target, Vector3 up);
};

}  // namespace engine
