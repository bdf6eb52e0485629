/*
 * Computes where a camera must stand so that a target appears at a chosen screen position and
 * depth. Place measures the error in camera space, trims it by the dead zone, damps it per axis
 * and turns the move back into world space. ViewHalfSize converts screen fractions to units at
 * cameraDistance for both the error and the zone, so the two compare directly. No motion is stored
 * here: the caller passes in the previous pose and target.
 */
#include "engine/camera/FramingTransposer.h"

#include "engine/assets/Schema.h"

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// ln(100): the exponent that leaves 1 % of a gap after one damping time.
constexpr float k_dampExponent = 4.605170186f;

// The part of an error that lies outside [-halfZone, halfZone].
float OutsideZone(float error, float halfZone) {
    // Only the excess counts, so the target ends at the zone's edge, not its centre: an error of
    // 0.5 with a half zone of 0.2 leaves 0.3.
    if (error > halfZone) return error - halfZone;
    if (error < -halfZone) return error + halfZone;
    return 0.f;
}

}  // namespace

void FramingTransposer::Describe(Schema<FramingTransposer>& s) {
    s.Field("cameraDistance", &FramingTransposer::cameraDistance);
    s.Field("deadZoneWidth", &FramingTransposer::deadZoneWidth);
    s.Field("deadZoneHeight", &FramingTransposer::deadZoneHeight);
    s.Field("xDamping", &FramingTransposer::xDamping);
    s.Field("yDamping", &FramingTransposer::yDamping);
    s.Field("zDamping", &FramingTransposer::zDamping);
    s.Field("screenX", &FramingTransposer::screenX);
    s.Field("screenY", &FramingTransposer::screenY);
}

float FramingTransposer::DampFraction(float damping, float dt) {
    // The negated tests also catch NaN: such a damping follows at once, such a dt does not move.
    // With damping 0.5 and dt 0.1 the result is 1 - exp(-0.921), about 0.6.
    if (!(damping > 0.f)) return 1.f;
    if (!(dt > 0.f)) return 0.f;
    return 1.f - Mathf::Exp(-k_dampExponent * dt / damping);
}

void FramingTransposer::ViewHalfSize(const CameraLens& lens, float& halfWidth, float& halfHeight) const {
    // At 180 degrees the half angle would reach 90, where the tangent has no finite value.
    const float fov = Mathf::Clamp(lens.fieldOfView, 1e-2f, 179.f);
    halfHeight = Mathf::Max(cameraDistance, 0.f) * Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f);
    halfWidth = halfHeight * Mathf::Max(lens.aspect, 1e-4f);
}

void FramingTransposer::DeadZoneHalfSize(const CameraLens& lens, float& halfWidth, float& halfHeight) const {
    float w, h;
    ViewHalfSize(lens, w, h);
    // A zone of the whole screen (1) spans 2 half-sizes, so its half is the view's half-size.
    halfWidth = Mathf::Clamp01(deadZoneWidth) * w;
    halfHeight = Mathf::Clamp01(deadZoneHeight) * h;
}

Vector3 FramingTransposer::FramingError(Vector3 cameraPosition, Quaternion rotation, Vector3 target,
                                        const CameraLens& lens) const {
    float w, h;
    ViewHalfSize(lens, w, h);
    const Vector3 local = Quaternion::Inverse(rotation) * (target - cameraPosition);
    return {local.x - (screenX - 0.5f) * 2.f * w, local.y - (screenY - 0.5f) * 2.f * h, local.z - cameraDistance};
}

Vector3 FramingTransposer::Place(Vector3 previousPosition, Vector3 previousTarget, Quaternion previousRotation,
                                 Vector3 target, Quaternion rotation, const CameraLens& lens, float dt,
                                 bool snap) const {
    float w, h;
    ViewHalfSize(lens, w, h);
    const Vector3 framed{(screenX - 0.5f) * 2.f * w, (screenY - 0.5f) * 2.f * h, cameraDistance};
    if (snap) return target - rotation * framed;

    // A turn of the view carries the camera around the target it was framing.
    const Quaternion turn = rotation * Quaternion::Inverse(previousRotation);
    // Swinging about the old target leaves its camera-space position unchanged, so a pure turn
    // adds no error to damp.
    const Vector3 swung = previousTarget + turn * (previousPosition - previousTarget);

    const Vector3 error = FramingError(swung, rotation, target, lens);
    float zoneW, zoneH;
    DeadZoneHalfSize(lens, zoneW, zoneH);
    const Vector3 move{OutsideZone(error.x, zoneW) * DampFraction(xDamping, dt),
                       OutsideZone(error.y, zoneH) * DampFraction(yDamping, dt),
                       error.z * DampFraction(zDamping, dt)};
    return swung + rotation * move;
}

}  // namespace engine
