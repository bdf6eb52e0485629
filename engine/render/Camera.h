#pragma once
// A perspective camera. The renderer draws the scene from Camera::main().
//
//   {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000,
//    "clearFlags": "Skybox", "backgroundColor": "#303B4C"}
//
// With "Skybox" the background is the sky of the scene's RenderSettings; with "SolidColor" it is
// backgroundColor. The camera looks along its transform's forward (+Z), with its up as up.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/render/ComponentSet.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor };

template <>
struct EnumTraits<CameraClearFlags> {
    static const std::vector<std::pair<const char*, CameraClearFlags>>& entries();
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.23f, 0.30f, 1.f};

    static void Describe(Schema<Camera>& s);

    // The first enabled camera on an object tagged "MainCamera", else the first enabled camera
    // (first in creation order), else null.
    static Camera* main();
    static const std::vector<Camera*>& enabledCameras() { return s_enabled.items(); }

    // Width over height of the screen.
    float aspect() const;
    // World to OpenGL eye space, and eye space to clip space.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // x and y in [0,1] from the bottom-left of the view, z the distance in front of the camera
    // (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // x and y in pixels from the bottom-left of the screen, z as above.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world direction from the camera through a screen point (pixels from the bottom-left).
    Vector3 ScreenPointToDirection(Vector2 screen) const;

protected:
    void OnEnable() override { s_enabled.Add(this); }
    void OnDisable() override { s_enabled.Remove(this); }

public:
    ~Camera() override { s_enabled.Remove(this); }

private:
    static inline ComponentSet<Camera> s_enabled;
};

}  // namespace engine
