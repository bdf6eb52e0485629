#include "engine/render/Billboard.h"

#include "engine/assets/Schema.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"

namespace engine {

void Billboard::Describe(Schema<Billboard>& s) { s.Field("yawOnly", &Billboard::yawOnly); }

void Billboard::Face() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    // A canvas is read looking along its forward, so it points the way the camera looks.
    Vector3 forward = camera->transform().forward();
    if (yawOnly) forward.y = 0.f;
    if (forward.sqrMagnitude() < 1e-8f) return;
    transform().SetRotation(Quaternion::LookRotation(forward.normalized(), Vector3::up()));
}

}  // namespace engine
