#pragma once
// Shared by the physics sources only: conversions to Bullet, the world's Bullet objects and pair table,
// and the narrow-phase helpers that queries, the character controller and the step use.

#include "engine/physics/BulletIncludes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveMesh.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct ColliderAccess {
    static btCollisionShape* shape(const Collider& c) { return c.m_shape.get(); }
    static btCollisionObject* object(const Collider& c) { return c.m_object.get(); }
    static Rigidbody* body(const Collider& c) { return c.m_body; }
    static int childIndex(const Collider& c) { return c.m_childIndex; }
    static uint32_t& startOverlapStamp(Collider& c) { return c.m_startOverlapStamp; }
};

struct RigidbodyAccess {
    static btRigidBody* body(const Rigidbody& b) { return b.m_body.get(); }
    static btCompoundShape* compound(const Rigidbody& b) { return b.m_compound.get(); }
    static const std::vector<Collider*>& children(const Rigidbody& b) { return b.m_children; }
    static Vector3 preStepVelocity(const Rigidbody& b) { return b.m_preStepVelocity; }
};

namespace detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ShapePose(const WorldShape& s) { return btTransform(ToBt(s.rotation), ToBt(s.position)); }

// userIndex of a Bullet object: what its userPointer is.
enum : int { k_kindCollider = 1, k_kindBody = 2 };
// userIndex2: its part in pair filtering.
enum : int { k_roleTrigger = 1, k_roleMoving = 2, k_roleDynamic = 4 };

// The collider behind a Bullet object; childIndex picks a child of a body's compound.
inline Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == k_kindCollider) return static_cast<Collider*>(o->getUserPointer());
    const auto& children = RigidbodyAccess::children(*static_cast<const Rigidbody*>(o->getUserPointer()));
    // A body of one collider collides with that collider's shape itself: there is no child index then.
    if (children.size() == 1) return children[0];
    return childIndex >= 0 && childIndex < static_cast<int>(children.size()) ? children[static_cast<size_t>(childIndex)]
                                                                            : nullptr;
}
// The body a Bullet object moves with, if any.
inline Rigidbody* BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == k_kindBody) return static_cast<Rigidbody*>(o->getUserPointer());
    return ColliderAccess::body(*static_cast<const Collider*>(o->getUserPointer()));
}
inline bool IsBody(const btCollisionObject* o) { return o->getUserIndex() == k_kindBody; }

// Where a collider's Bullet shape is in the world.
btTransform ShapeTransform(const Collider& c);

struct QueryFilter {
    uint32_t layerMask = ~0u;
    bool hitTriggers = true;
    const Collider* ignore = nullptr;
    // Start overlaps stop motion going deeper into them instead of being ignored (the controller's casts).
    bool blockDeeper = false;

    bool Accepts(const Collider& c) const;
};

struct ClosestPoints {
    bool valid = false;
    float distance = 0;     // negative while overlapping
    btVector3 normalOnB{0, 1, 0};  // from b toward a
    btVector3 pointOnB{0, 0, 0};
};
ClosestPoints Distance(const btConvexShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb);
inline ClosestPoints Distance(const btConvexShape& a, const btTransform& ta, const Collider& b) {
    return Distance(a, ta, *ColliderAccess::shape(b), ShapeTransform(b));
}
bool PointInside(const btCollisionShape& shape, const btTransform& t, const btVector3& p);

bool Raycast(PhysicsWorld::Impl& w, Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& f,
             RaycastHit& hit);
// Sweeps a convex shape from `from` along a unit direction.
bool Sweep(PhysicsWorld::Impl& w, const btConvexShape& shape, const btTransform& from, Vector3 direction,
           float distance, const QueryFilter& f, RaycastHit& hit);
int Overlap(PhysicsWorld::Impl& w, const btConvexShape& shape, const btTransform& pose, const QueryFilter& f,
            Collider** results, int maxResults);
// Longest distance worth casting from origin: past the far side of everything in the world.
float ClampCastDistance(PhysicsWorld::Impl& w, Vector3 origin, float maxDistance);

// A Bullet shape for a world shape, built on the stack (queries must not allocate).
class LocalShape {
public:
    LocalShape(const WorldShape& s, PhysicsWorld::Impl& w);
    ~LocalShape();
    LocalShape(const LocalShape&) = delete;
    LocalShape& operator=(const LocalShape&) = delete;
    btCollisionShape& shape() { return *m_shape; }
    btTransform pose;

private:
    static constexpr size_t k_size = std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShapeX),
                                               sizeof(btScaledBvhTriangleMeshShape), sizeof(btEmptyShape)});
    alignas(16) unsigned char m_storage[k_size];
    btCollisionShape* m_shape = nullptr;
};

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s, PhysicsWorld::Impl& w);
float Volume(const WorldShape& s);

// One touching pair as found in a step; a's view (normals point from b toward a).
struct PairRecord {
    uint64_t idA = 0, idB = 0;  // instance ids, idA < idB: the order of the pair table
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    uint32_t seen = 0;          // step that last found it touching
    Collision::Contact contacts[Collision::k_maxContacts];
    int contactCount = 0;
    Vector3 impulse;            // on a
    Vector3 relativeVelocity;   // b's minus a's

    bool operator<(const PairRecord& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool SameKey(const PairRecord& o) const { return idA == o.idA && idB == o.idB; }
};

enum class PairEvent : uint8_t { Enter, Stay, Exit };

struct PendingEvent {
    PairEvent kind = PairEvent::Enter;
    Ref<Collider> a, b;
    PairRecord record;
};

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct MeshShape {
    const PrimitiveMesh* mesh = nullptr;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

}  // namespace detail

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    detail::PairFilter filter;

    std::vector<Collider*> colliders;  // in the world
    struct Tracked {
        const Transform* transform;
        uint64_t version;  // its world version when the collider was last placed
    };
    std::vector<Tracked> tracked;      // index-aligned with colliders, packed for the sync's walk
    std::vector<Collider*> fresh;      // enabled since the last step: their fields are checked at every sync
    uint64_t seenChanges = 0;          // Transform::changeCount() at the last sync
    std::vector<Rigidbody*> bodies;    // in the world
    std::vector<std::unique_ptr<detail::MeshShape>> meshes;

    std::vector<detail::PairRecord> pairs;    // touching at the last step, sorted
    std::vector<detail::PairRecord> found;    // scratch: touching now
    std::vector<detail::PairRecord> ending;   // pairs of colliders that left the world
    std::vector<detail::PendingEvent> events;
    uint32_t step = 0;
    uint32_t queryStamp = 0;
    Vector3 appliedGravity;

    btBvhTriangleMeshShape* MeshShapeFor(const PrimitiveMesh& mesh);
    // Places the colliders and bodies of a subtree where their Transforms now are (after a controller's
    // move, which changed nothing else since the sync it started with).
    void ResyncMoved(Transform& root);
    struct Ops;
    uint32_t NextQueryStamp() { return ++queryStamp == 0 ? ++queryStamp : queryStamp; }
};

}  // namespace engine
