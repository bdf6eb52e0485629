#pragma once
// The physics world's binding into Bullet: the Bullet world itself, and the Bullet objects behind each
// collider and body (shapes, compounds, roles in pair filtering, mass, gravity, damping, kinematic moves,
// poses written back after a step). It knows nothing of the pair table or of which transforms moved.

#include "engine/physics/BulletIncludes.h"
#include "engine/physics/CandidateBroadphase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PrimitiveMesh.h"
#include "engine/physics/Rigidbody.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace engine::detail {

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct MeshShape {
    const PrimitiveMesh* mesh = nullptr;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// Bullet's world, less one cost of what sleeps: Bullet predicts the motion of every body each step, asleep
// or not, and an asleep body has none (its velocities are zero until it wakes, and its prediction is not
// read before the step that wakes it predicts again).
class StepWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // A step of a world in which no object is active (every body asleep since the step before, nothing
    // kinematic): all that Bullet's own step would change then is its broad phase's upkeep and the step's
    // time fields, and those are all this does, so the steps that follow come out the same.
    void StepAsleep(btScalar timeStep, bool hasBodies);

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

class BulletBinding {
public:
    ~BulletBinding();
    BulletBinding(const BulletBinding&) = delete;
    BulletBinding& operator=(const BulletBinding&) = delete;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    CandidateBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world;

    // What the world's other parts hear of: a collider bound anew (placed where its Transform is now),
    // and Bullet dropping a collider's contact state (its object rebuilt, its body's shape changed), after
    // which the pair table must not take that collider's old pairs as still standing.
    struct Listener {
        virtual void Bound(Collider& c) = 0;
        virtual void PairsDropped(Collider& c) = 0;

    protected:
        ~Listener() = default;
    };
    explicit BulletBinding(Listener& listener);

    btBvhTriangleMeshShape* MeshShapeFor(const PrimitiveMesh& mesh);

    // The nearest enabled body in the world on the collider's object or above it.
    static Rigidbody* FindBody(const Collider& c);

    void Bind(Collider& c);
    void Unbind(Collider& c);
    void Rebind(Collider& c);
    // Places a bound collider where its Transform is. True when a static collider moved: bodies resting
    // on it must wake.
    bool Place(Collider& c);
    // Whether a collider's fields no longer match what was built.
    static bool FieldsChanged(const Collider& c);
    // True when a collider's plain shape fields and trigger flag hold the very bytes they held when they
    // last matched what was built (false says nothing: FieldsChanged tells).
    static bool SurelyUnchanged(const Collider& c) {
        const ColliderBinding& cb = c.binding();
        return cb.knownSize != 0 && c.isTrigger == cb.knownTrigger &&
               std::memcmp(cb.knownAt, cb.known.data(), cb.knownSize) == 0;
    }
    // Notes those bytes, for a collider whose fields match what was built.
    static void Remember(Collider& c);
    // Whether a body's fields, or a move asked of it, differ from what was given to Bullet.
    static bool ParamsChanged(const Rigidbody& b, float dt) {
        const BodyBinding& bb = b.binding();
        return b.isKinematic != bb.appliedKinematic || bb.massDirty || b.mass != bb.appliedMass ||
               b.useGravity != bb.appliedGravity || b.drag != bb.appliedDrag || b.angularDrag != bb.appliedAngularDrag ||
               dt != bb.appliedDt || b.freezeRotation != bb.appliedFreeze || bb.hasMovePosition || bb.hasMoveRotation;
    }
    static bool ScaleChanged(const Collider& c);

    void AddBody(Rigidbody& b, float dt);
    // Its colliders go back to being static (or move to a body further up): the caller rebinds them.
    std::vector<Collider*> RemoveBody(Rigidbody& b);
    void ApplyBodyParams(Rigidbody& b, float dt);
    void TeleportBody(Rigidbody& b, uint64_t version);
    // Simulated and moved bodies write their pose back to their Transform.
    void WriteBack(std::span<Rigidbody* const> bodies);
    // Wakes a body, and with it the world's full steps.
    void Wake(btRigidBody& body);
    // Whether the next step may be StepWorld::StepAsleep: after the last full step every body had slept
    // through it and the one before, no collider moves with a body or as a controller, and nothing woke,
    // joined, left or was rebuilt since. Whatever could wake a body clears it (Wake, Stir).
    bool allAsleep() const { return m_allAsleep; }
    void Stir() { m_allAsleep = false; }
    // Off, every step is a full one (to compare the two).
    void SetStepsAsleep(bool on) {
        m_stepsAsleep = on;
        Stir();
    }
    void ApplyWorldGravity(Vector3 gravity);
    // Forgets everything without touching the components' Transforms (the world is going away).
    void Release(Collider& c);
    void Release(Rigidbody& b);

private:
    static btTransform BodyFrame(const Rigidbody& b);
    static int RoleOf(const Collider& c, const Rigidbody* body);
    void AddChild(Rigidbody& b, Collider& c);
    void RemoveChild(Rigidbody& b, Collider& c);
    void RefreshBody(Rigidbody& b);
    void ChooseShape(Rigidbody& b);
    void ApplyMass(Rigidbody& b);
    void SetKinematic(Rigidbody& b);
    void ApplyGravity(Rigidbody& b);
    void DroppedPairsOf(Rigidbody& b);

    Listener& m_listener;
    PairFilter m_filter;
    bool m_allAsleep = false;
    bool m_stepsAsleep = true;
    int m_movers = 0;  // colliders bound as kinematic objects: they are always active
    std::vector<std::unique_ptr<MeshShape>> m_meshes;
};

}  // namespace engine::detail
