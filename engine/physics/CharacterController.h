#pragma once
// A capsule moved by displacements, with collide-and-slide. It stands upright whatever the rotation of its
// object, keeps `skinWidth` away from what it touches, and pushes nothing (bodies that hit it meet a
// kinematic solid). It takes part in triggers like any collider.
//
// Move(displacement), in three passes:
//   up    the upward part of the displacement, plus a lift of stepOffset when walking on walkable ground;
//   side  the horizontal part, sliding along what it meets: a walkable slope is climbed along its plane,
//         anything steeper than slopeLimit, and the edges of steps higher than stepOffset, are walls;
//   down  the downward part plus the lift, so it lands on steps up to stepOffset high and follows ground
//         going down; on a surface steeper than slopeLimit it slides down along it.
// A lifted move that ends on something too steep, or on ground more than stepOffset above the ground it
// started on, was no step: the move is done again without the lift.
// Every pass sweeps the capsule through the world, so no speed tunnels through thin geometry. Colliders
// the capsule already overlaps where a pass starts do not block motion away from them; motion deeper into
// them is stopped (a sunk controller can walk out, but not fall through).
//
// Flags: Above when the upward part hit something, Sides when the side pass or a steep surface stopped
// it, Below when the down pass ended on something facing up (steep slopes included, as mainstream engines
// report). A displacement shorter than minMoveDistance does not move it and reports None.

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class CharacterController : public Collider {
public:
    float height = 2;
    float radius = 0.5f;
    Vector3 center;
    float stepOffset = 0.3f;
    float slopeLimit = 45;   // degrees; slopes at the limit or steeper are not walkable
    float skinWidth = 0.08f;
    float minMoveDistance = 0.001f;

    template <class S>
    static void Describe(S& s) {
        s.template Base<Collider>();
        s.Field("height", &CharacterController::height);
        s.Field("radius", &CharacterController::radius);
        s.Field("center", &CharacterController::center);
        s.Field("stepOffset", &CharacterController::stepOffset);
        s.Field("slopeLimit", &CharacterController::slopeLimit);
        s.Field("skinWidth", &CharacterController::skinWidth);
        s.Field("minMoveDistance", &CharacterController::minMoveDistance);
    }

    // Moves the object's world position; returns where it touched. Does nothing while disabled.
    CollisionFlags Move(Vector3 displacement);
    CollisionFlags collisionFlags() const { return m_flags; }
    bool isGrounded() const { return (m_flags & Below) != 0; }
    // Displacement of the last move over the frame time.
    Vector3 velocity() const { return m_velocity; }

    detail::ShapeDesc shapeDesc() const override;
    bool actsAsTrigger() const override { return false; }

private:
    CollisionFlags m_flags = None;
    Vector3 m_velocity;
    bool m_onWalkable = false;  // the last move ended on walkable ground: the next one may lift for steps
};

}  // namespace engine
