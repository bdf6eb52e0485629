#pragma once
// What a virtual camera hands to the brain each update: a pose, and the lens it was framed for.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct CameraState {
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
};

// The real camera's view: vertical field of view in degrees and width over height.
struct CameraLens {
    float fieldOfView = 60.f;
    float aspect = 16.f / 9.f;
};

}  // namespace engine
