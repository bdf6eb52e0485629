#pragma once
// Base of every collider: a shape on a scene object, in the physics world while the collider is enabled
// and its object active. Scale of the object applies to the shape; a `center` is an offset in the object's
// local frame. Moving the object (directly or through a parent) needs no call: the world re-syncs moved
// colliders before every physics step and every query. Edited shape fields (center, size, radius, ...)
// apply at the next step; for a collider enabled since the last step they apply at once, so fields set
// right after AddComponent hold for the queries that follow. SetTrigger applies at once.
//
// A solid collider belongs to the nearest enabled Rigidbody on its object or above it, and then moves
// with that body; otherwise it is static. Triggers report overlaps instead of colliding (see PhysicsWorld.h
// for which pairs report, and what disabling sends).

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
class SceneObject;
struct PrimitiveMesh;

namespace detail {
enum class ShapeKind : uint8_t { Box, Sphere, Capsule, Mesh };

// What a collider's fields describe, before the object's pose and scale apply.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center;
    Vector3 size;           // box: size; sphere: (radius, -, -); capsule: (radius, height, axis)
    const PrimitiveMesh* mesh = nullptr;
    bool upright = false;   // ignores the object's rotation, as a character controller does
    bool operator==(const ShapeDesc&) const = default;
};

// The shape placed in the world.
struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    Vector3 position;
    Quaternion rotation;
    Vector3 halfExtents;      // box
    float radius = 0;         // sphere, capsule
    float halfSegment = 0;    // capsule: half the distance between its two sphere centres
    int axis = 1;             // capsule: 0, 1, 2 = X, Y, Z
    Vector3 scale{1, 1, 1};   // mesh
    const PrimitiveMesh* mesh = nullptr;
};

// The collider's side in the physics world, kept by the world's binding into Bullet, its transform sync
// and its pair table; nothing else reads it.
struct ColliderBinding {
    ColliderBinding();
    ~ColliderBinding();
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // null while the collider is a child of a body's compound
    Rigidbody* body = nullptr;
    int childIndex = -1;                         // in the body's compound
    int worldIndex = -1;                         // in the world's collider list
    Vector3 builtScale;
    bool controller = false;                     // a character controller: moves, never joins a body
    uint32_t startOverlapStamp = 0;              // query that found it overlapping the cast's start
    uint32_t changedStep = 0;                    // pair update at which Bullet last dropped its pairs
    uint32_t pairCount = 0;                      // records of the pair table that name it
    uint32_t listenMask = 0;                     // contact hooks its owners' components may take
    uint64_t listenStamp = 0;                    // Component::createdCount() when the mask was taken, 0: none
    uint64_t listenVersion = 0;                  // SceneObject::structureVersion() then
    SceneObject* bodyObject = nullptr;           // the object of its body when another than its own
    const Rigidbody* bodyObjectFor = nullptr;    // the body it belonged to when that was looked up
    uint64_t bodyObjectVersion = 0;              // SceneObject::structureVersion() then, 0: not looked up
    // Last, next to the shape fields of the collider's class: every step compares the two.
    bool builtTrigger = false;
    ShapeDesc builtDesc;
    // The bytes of the class's plain shape fields when they last gave builtDesc (size 0: not known), so
    // that a step sees an unedited collider without building its description.
    bool knownTrigger = false;
    uint8_t knownSize = 0;
    const std::byte* knownAt = nullptr;
    std::array<std::byte, 24> known{};
};
}  // namespace detail

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    // Authored as "isTrigger". SetTrigger applies at once; writing the field, as other shape fields.
    bool isTrigger = false;
    void SetTrigger(bool trigger);

    // World-space box around the shape as it is now.
    Bounds bounds() const;
    // The body this collider moves with, if any.
    Rigidbody* attachedRigidbody() const;
    // The point of the shape nearest to position (position itself when inside).
    Vector3 ClosestPoint(Vector3 position) const;

    // The shape at the object's current pose, or at a given one (as Physics::ComputePenetration takes it).
    detail::WorldShape worldShape() const;
    detail::WorldShape worldShapeAt(Vector3 position, Quaternion rotation) const;
    virtual detail::ShapeDesc shapeDesc() const = 0;
    // The fields shapeDesc reads, when they are plain values side by side (at most 24 bytes), so that equal
    // bytes mean an equal description; empty otherwise.
    virtual std::span<const std::byte> plainShapeFields() const { return {}; }
    // In the physics world: enabled, on an active object, not being destroyed.
    bool inWorld() const { return m_binding.worldIndex >= 0; }
    // Triggers never block; a character controller is never a trigger.
    virtual bool actsAsTrigger() const { return isTrigger; }

    template <class S>
    static void Describe(S& s) { s.Field("isTrigger", &Collider::isTrigger); }

    // For the physics world only.
    detail::ColliderBinding& binding() { return m_binding; }
    const detail::ColliderBinding& binding() const { return m_binding; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    detail::ColliderBinding m_binding;
};

}  // namespace engine
