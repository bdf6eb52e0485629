/*
 * Picks the camera to draw from and converts between world space, the view and screen pixels.
 * World points go through the view and projection matrices to viewport coordinates, which the
 * screen size scales to pixels; ScreenPointToDirection goes the other way with the same clamped
 * field of view. Matrices are computed anew at each call, so nothing has to be refreshed after a
 * field changes.
 */
#include "engine/render/Camera.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"

namespace engine {

const std::vector<std::pair<const char*, CameraClearFlags>>& EnumTraits<CameraClearFlags>::entries() {
    static const std::vector<std::pair<const char*, CameraClearFlags>> k{
        {"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor}};
    return k;
}

void Camera::Describe(Schema<Camera>& s) {
    s.Field("fieldOfView", &Camera::fieldOfView);
    s.Field("nearClipPlane", &Camera::nearClipPlane);
    s.Field("farClipPlane", &Camera::farClipPlane);
    s.Field("clearFlags", &Camera::clearFlags);
    s.Field("backgroundColor", &Camera::backgroundColor);
}

// The set is in enabling order, so one pass keeps the lowest instanceId of each kind; the order in
// which cameras were switched on does not decide.
Camera* Camera::main() {
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    for (Camera* c : s_enabled.items()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!first || c->instanceId() < first->instanceId()) first = c;
        if (c->CompareTag("MainCamera") && (!tagged || c->instanceId() < tagged->instanceId())) tagged = c;
    }
    return tagged ? tagged : first;
}

float Camera::aspect() const { return Screen::aspect(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    const Vector3 eye = t.position();
    return Matrix4x4::LookAt(eye, eye + t.forward(), t.up());
}

Matrix4x4 Camera::projectionMatrix() const {
    const float nearPlane = Mathf::Max(nearClipPlane, 1e-4f);
    // Keeps the depth range from being empty: near 0.3 with far 0.1 gives a far plane of 0.301.
    const float farPlane = Mathf::Max(farClipPlane, nearPlane + 1e-3f);
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1e-2f, 179.f), aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Matrix4x4 view = worldToCameraMatrix();
    const Vector3 eye = view.MultiplyPoint3x4(world);
    const Matrix4x4 proj = projectionMatrix();
    // Perspective divide by the distance in front (eye space looks down -Z).
    const float depth = -eye.z;
    // Only the divisor is replaced for a point in the eye's plane; the returned z stays 0. Behind
    // the camera w is negative, which mirrors x and y, so z tells whether they are usable.
    const float w = depth != 0.f ? depth : 1e-6f;
    const float ndcX = (proj(0, 0) * eye.x) / w;
    const float ndcY = (proj(1, 1) * eye.y) / w;
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, depth};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::ScreenPointToDirection(Vector2 screen) const {
    const float ndcX = screen.x / static_cast<float>(Screen::width()) * 2.f - 1.f;
    const float ndcY = screen.y / static_cast<float>(Screen::height()) * 2.f - 1.f;
    const float tanHalf = std::tan(Mathf::Clamp(fieldOfView, 1e-2f, 179.f) * Mathf::Deg2Rad * 0.5f);
    const Transform& t = transform();
    // At 60 degrees tanHalf is about 0.577; on a 16:9 screen the right edge (ndcX 1) leans 1.026
    // to the right for each unit forward.
    const Vector3 d = t.forward() + t.right() * (ndcX * tanHalf * aspect()) + t.up() * (ndcY * tanHalf);
    return d.normalized();
}

}  // namespace engine
