#pragma once
// Small value types shared by the physics queries, colliders and bodies.

#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders; UseGlobal reads Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// Force: mass-dependent, over the step. Acceleration: mass-independent, over the step.
// Impulse: mass-dependent, at once. VelocityChange: mass-independent, at once.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

// Where the last CharacterController::Move touched something.
enum CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;          // of the surface that was hit, pointing back toward the query
    float distance = 0;      // how far the ray or the cast shape travelled
    Collider* collider = nullptr;

    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

}  // namespace engine
