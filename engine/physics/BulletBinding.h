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
    static bool ScaleChanged(const Collider& c);

    void AddBody(Rigidbody& b, float dt);
    // Its colliders go back to being static (or move to a body further up): the caller rebinds them.
    std::vector<Collider*> RemoveBody(Rigidbody& b);
    void ApplyBodyParams(Rigidbody& b, float dt);
    void TeleportBody(Rigidbody& b, uint64_t version);
    // Simulated and moved bodies write their pose back to their Transform.
    void WriteBack(std::span<Rigidbody* const> bodies);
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
    std::vector<std::unique_ptr<MeshShape>> m_meshes;
};

}  // namespace engine::detail
