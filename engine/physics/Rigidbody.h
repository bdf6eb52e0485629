#pragma once
// A simulated body. It gathers the solid colliders of its object and of child objects that have no body
// of their own into one shape; triggers and mesh colliders on it follow its pose and report as part of
// it. Simulated (non-kinematic) bodies write their pose back to the Transform after each step; setting
// the Transform directly teleports the body.
//
// Field changes (mass, drag, gravity, kinematic, frozen rotation) apply at the next step. Mesh colliders do
// not take part in a non-kinematic body's dynamics: give such bodies box, sphere or capsule colliders.

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;

namespace detail {
// The body's side in the physics world, kept by the world's binding into Bullet and its transform sync.
struct BodyBinding {
    BodyBinding();
    ~BodyBinding();
    // First, next to the body's own fields: what every step compares them with, so that a step over
    // many resting bodies reads little of each.
    // What was last given to Bullet, to see field edits.
    float appliedMass = -1, appliedDrag = -1, appliedAngularDrag = -1, appliedDt = -1;
    bool appliedKinematic = false, appliedGravity = true, appliedFreeze = false;
    bool massDirty = true;
    bool hasMovePosition = false, hasMoveRotation = false;
    bool asleep = false;      // after the last step
    bool sleptTwice = false;  // after the last step and the one before: Bullet left its pairs alone
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> children;   // index-aligned with the compound's children
    std::vector<Collider*> followers;  // triggers and meshes that follow the body
    Vector3 comLocal;                  // centre of mass in the object's rotated frame
    Vector3 velocity, angularVelocity;  // kept while out of the world
    Vector3 preStepVelocity;
    Vector3 movePosition;
    Quaternion moveRotation;
    uint64_t syncedVersion = 0;
    int worldIndex = -1;
};
}  // namespace detail

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;             // linear: v /= 1 + drag·dt each step
    float angularDrag = 0.05f;
    bool useGravity = true;     // Physics::gravity
    bool isKinematic = false;   // moved by MovePosition/MoveRotation or its Transform only
    bool interpolation = false; // kept for the renderer; poses are written back after each step either way
    bool freezeRotation = false;

    template <class S>
    static void Describe(S& s) {
        s.Field("mass", &Rigidbody::mass);
        s.Field("drag", &Rigidbody::drag);
        s.Field("angularDrag", &Rigidbody::angularDrag);
        s.Field("useGravity", &Rigidbody::useGravity);
        s.Field("isKinematic", &Rigidbody::isKinematic);
        s.Field("interpolation", &Rigidbody::interpolation);
        s.Field("freezeRotation", &Rigidbody::freezeRotation);
    }

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second about the axis
    void SetAngularVelocity(Vector3 w);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // For kinematic bodies: reach this pose during the next step (moving, so contacts see its velocity).
    // A non-kinematic body is placed there at the next step.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // The simulated pose of the object (its Transform once written back).
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    bool inWorld() const { return m_binding.worldIndex >= 0; }
    const std::vector<Collider*>& colliders() const { return m_binding.children; }

    // For the physics world only.
    detail::BodyBinding& binding() { return m_binding; }
    const detail::BodyBinding& binding() const { return m_binding; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    detail::BodyBinding m_binding;
};

}  // namespace engine
