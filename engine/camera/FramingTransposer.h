#pragma once
// The body stage of a virtual camera: keeps the camera at `cameraDistance` from its follow target,
// along the camera's own forward, with the target held at a screen position inside a dead zone.
//
//   {"type": "FramingTransposer", "cameraDistance": 15, "deadZoneWidth": 0.1, "deadZoneHeight": 0.1,
//    "xDamping": 0.5, "yDamping": 0.5, "zDamping": 0.5, "screenX": 0.5, "screenY": 0.5}
//
// Screen positions and dead zones are fractions of the view: (0, 0) is the bottom-left, (1, 1) the
// top-right; a dead zone of width 0.2 lets the target wander 10 % of the screen width either side of
// the screen position before the camera moves. Damping is per camera axis, in seconds: a still target
// is 99 % caught up after that time (0 follows at once). The camera's orientation comes from the
// virtual camera's aim; when it turns, the camera swings around the target rigidly, undamped.
//
// The stage sits on the virtual camera's object and has no hooks of its own: the virtual camera calls it.

#include "engine/assets/SchemaFwd.h"
#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class FramingTransposer : public Component {
public:
    float cameraDistance = 10.f;
    float deadZoneWidth = 0.f;
    float deadZoneHeight = 0.f;
    float xDamping = 1.f;
    float yDamping = 1.f;
    float zDamping = 1.f;
    float screenX = 0.5f;
    float screenY = 0.5f;

    static void Describe(Schema<FramingTransposer>& s);

    // Share of a remaining gap closed in dt seconds with the given damping time (1 without damping).
    static float DampFraction(float damping, float dt);

    // The camera position that frames `target` seen with `rotation`. The previous camera position,
    // target and rotation carry the motion over; with `snap` the result is the framed position itself.
    Vector3 Place(Vector3 previousPosition, Vector3 previousTarget, Quaternion previousRotation, Vector3 target,
                  Quaternion rotation, const CameraLens& lens, float dt, bool snap) const;

    // Where `target` sits relative to the screen position, in camera-local units at the camera
    // distance (x right, y up): what the dead zones are compared with.
    Vector3 FramingError(Vector3 cameraPosition, Quaternion rotation, Vector3 target, const CameraLens& lens) const;
    // Half the dead zone's width and height in the same units.
    void DeadZoneHalfSize(const CameraLens& lens, float& halfWidth, float& halfHeight) const;

private:
    void ViewHalfSize(const CameraLens& lens, float& halfWidth, float& halfHeight) const;
};

}  // namespace engine
