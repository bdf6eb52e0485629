#include "engine/math/Vector3.h"

namespace engine {

float Vector3::Angle(Vector3 from, Vector3 to) {
    // Double precision, and atan2 instead of acos: acos of a dot near ±1 loses most of its digits.
    const double fx = from.x, fy = from.y, fz = from.z;
    const double tx = to.x, ty = to.y, tz = to.z;
    const double denom = std::sqrt((fx * fx + fy * fy + fz * fz) * (tx * tx + ty * ty + tz * tz));
    if (denom < 1e-15) return 0.f;
    const double cx = fy * tz - fz * ty;
    const double cy = fz * tx - fx * tz;
    const double cz = fx * ty - fy * tx;
    const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double dot = fx * tx + fy * ty + fz * tz;
    return static_cast<float>(std::atan2(cross, dot) * (180.0 / 3.14159265358979323846));
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float maxSpeed,
                            float deltaTime) {
    if (!(deltaTime > 0.f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    // Same decay polynomial as the scalar version: a close, cheap exp(-omega*dt).
    const float x = omega * deltaTime;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vector3 originalTarget = target;
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;

    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;

    // Never pass the goal: past it, the spring would swing back and the caller would see overshoot.
    if (Dot(originalTarget - current, output - originalTarget) > 0.f) {
        output = originalTarget;
        velocity = zero();
    }
    return output;
}

}  // namespace engine
