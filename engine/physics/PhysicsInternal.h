#pragma once
// Shared by the physics sources only: conversions to Bullet, the world's three parts, and the narrow-phase
// helpers that queries, the character controller and the step use.

#include "engine/physics/BulletBinding.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ContactPairs.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveMesh.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TransformSync.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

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
    const auto& children = static_cast<const Rigidbody*>(o->getUserPointer())->binding().children;
    // A body of one collider collides with that collider's shape itself: there is no child index then.
    if (children.size() == 1) return children[0];
    return childIndex >= 0 && childIndex < static_cast<int>(children.size()) ? children[static_cast<size_t>(childIndex)]
                                                                            : nullptr;
}
// The body a Bullet object moves with, if any.
inline Rigidbody* BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == k_kindBody) return static_cast<Rigidbody*>(o->getUserPointer());
    return static_cast<const Collider*>(o->getUserPointer())->binding().body;
}
inline bool IsBody(const btCollisionObject* o) { return o->getUserIndex() == k_kindBody; }
// Wakes a body of the running world (and so the world's full steps).
void WakeBody(btRigidBody& body);

// What a step's check for edited fields reads of a collider or body: asked for a few entries ahead of
// the walk over every one of them, whose objects lie apart in memory.
inline void PrefetchFields(const Collider& c) {
    __builtin_prefetch(&c.isTrigger);
    __builtin_prefetch(&c.binding().known);
    __builtin_prefetch(c.binding().knownAt);  // the class's own fields, just after
}
inline void PrefetchFields(const Rigidbody& b) {
    __builtin_prefetch(&b.mass);
    __builtin_prefetch(&b.binding().sleptTwice);
}
constexpr size_t k_prefetchAhead = 8;

// Where a collider's Bullet shape is in the world.
btTransform ShapeTransform(const Collider& c);

struct QueryFilter {
    uint32_t layerMask = ~0u;
    bool hitTriggers = true;
    const Collider* ignore = nullptr;
    // Start overlaps stop motion going deeper into them instead of being ignored (the controller's casts).
    bool blockDeeper = false;
    // Sweeps leave out what they cannot reach, which Bullet's sweep would test only to find no hit (the
    // controller's casts; the answer is the same either way).
    bool skipUnreachable = false;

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
    return Distance(a, ta, *b.binding().shape, ShapeTransform(b));
}
// Whether the two are no further apart than `within` (negative: overlapping by more than -within), for
// queries that need only a yes or no: GJK without the penetration solver, which costs many times more.
bool Within(const btConvexShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb,
            float within);
inline bool Within(const btConvexShape& a, const btTransform& ta, const Collider& b, float within) {
    return Within(a, ta, *b.binding().shape, ShapeTransform(b), within);
}
// A lower bound of the distance between two convex shapes over the first's move along `motion` without
// turning, margins included; false for shapes it does not know (boxes moving, meshes).
bool SweptLowerBound(const btConvexShape& a, const btTransform& ta, const btVector3& motion, const btConvexShape& b,
                     const btTransform& tb, double& lower);
// Bullet's time of impact of a convex cast against a convex object depends on the two shapes, the cast's
// poses, the object's pose and the limit passed in, and on nothing else: the answer found for inputs the
// same bit for bit is the answer. Entities standing still cast the same each frame.
class ImpactMemo {
public:
    struct Impact {
        bool hit = false;
        btScalar fraction = 0;
        btVector3 normal{0, 0, 0};
        btVector3 point{0, 0, 0};
    };
    // Bullet's cast of `cast` from `from` to `to` against `object` standing at `pose`, given `limit`.
    void Cast(const btConvexShape& cast, const btTransform& from, const btTransform& to, const btConvexShape& object,
              const btTransform& pose, btScalar limit, Impact& out);

private:
    static constexpr int k_words = 64;
    static constexpr size_t k_entries = 256;
    struct Key {
        uint32_t words[k_words];
        int count = 0;
    };
    struct Entry {
        Key key;
        Impact impact;
    };
    static bool KeyOf(const btConvexShape& cast, const btTransform& from, const btTransform& to,
                      const btConvexShape& object, const btTransform& pose, btScalar limit, Key& key);
    std::unique_ptr<Entry[]> m_entries;  // made at the first cast
};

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
    LocalShape(const WorldShape& s, BulletBinding& w);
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

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s, BulletBinding& w);
float Volume(const WorldShape& s);

}  // namespace detail

// The world's three parts: the binding into Bullet, the transform sync, and the pair table.
struct PhysicsWorld::Impl final : detail::BulletBinding::Listener {
    Impl();

    detail::BulletBinding bullet;
    detail::TransformSync sync;
    detail::ContactPairs contacts;
    std::vector<Collider*> colliders;  // in the world; index-aligned with the sync's list
    std::vector<Rigidbody*> bodies;    // in the world
    uint32_t queryStamp = 0;
    detail::ImpactMemo impacts;
    Vector3 appliedGravity;

    void Bound(Collider& c) override { sync.Placed(c); }
    void PairsDropped(Collider& c) override { contacts.PairsDropped(c); }
    // Brings moved and edited colliders and bodies up to date; `fields` also rebuilds edited shapes.
    void Sync(bool fields) { sync.Sync(fields, colliders, bullet, contacts); }
    uint32_t NextQueryStamp() { return ++queryStamp == 0 ? ++queryStamp : queryStamp; }
};

}  // namespace engine
