/*
 * Connects the component to its Bullet body. Enabling and disabling enter and leave the physics
 * world; in between, the accessors work on the live body, and without one they fall back on the
 * binding or the Transform. Forces and velocities reach Bullet at once and wake the body, while
 * MovePosition and MoveRotation only leave a request for the next step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

// Defined here because destroying the unique_ptr members needs Bullet's full types, which the
// header only forward-declares.
detail::BodyBinding::BodyBinding() = default;
detail::BodyBinding::~BodyBinding() = default;

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Rigidbody::OnDisable() {
    // TryGet, so that disabling a body after the world has gone does not create a new one.
    if (auto* w = PhysicsWorld::TryGet()) w->Remove(*this);
}

Vector3 Rigidbody::velocity() const { return m_binding.body ? FromBt(m_binding.body->getLinearVelocity()) : m_binding.velocity; }
Vector3 Rigidbody::angularVelocity() const { return m_binding.body ? FromBt(m_binding.body->getAngularVelocity()) : m_binding.angularVelocity; }

void Rigidbody::SetVelocity(Vector3 v) {
    if (!m_binding.body) { m_binding.velocity = v; return; }
    // Tests what Bullet was last given, not isKinematic: an edit of that field counts only once a
    // step has applied it.
    if (m_binding.appliedKinematic) return;
    m_binding.body->setLinearVelocity(ToBt(v));
    // Bullet does not integrate a sleeping body, so without this the new velocity would have no
    // effect.
    detail::WakeBody(*m_binding.body);
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!m_binding.body) { m_binding.angularVelocity = w; return; }
    if (m_binding.appliedKinematic) return;
    m_binding.body->setAngularVelocity(ToBt(w));
    detail::WakeBody(*m_binding.body);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!m_binding.body || m_binding.appliedKinematic) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: m_binding.body->applyCentralForce(f); break;
    // Bullet divides by mass when it integrates, so this cancels it: 3 at mass 4 becomes a force
    // of 12 and again an acceleration of 3. The floor keeps the factor positive.
    case ForceMode::Acceleration: m_binding.body->applyCentralForce(f * std::max(mass, 1e-6f)); break;
    case ForceMode::Impulse: m_binding.body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: m_binding.body->setLinearVelocity(m_binding.body->getLinearVelocity() + f); break;
    }
    detail::WakeBody(*m_binding.body);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!m_binding.body || m_binding.appliedKinematic) return;
    const btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the inertia: scale by it (in world axes) where Bullet wants torque.
    auto timesInertia = [this](const btVector3& v) {
        const btVector3 inv = m_binding.body->getInvInertiaDiagLocal();
        // An axis with zero inverse inertia cannot be turned by torque, so it gets 0 instead of a
        // division by zero.
        const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
        const btMatrix3x3& r = m_binding.body->getWorldTransform().getBasis();
        // The diagonal holds only in the body's own axes, so v is rotated into them, scaled per
        // axis and rotated back.
        return r * (inertia * (r.transpose() * v));
    };
    switch (mode) {
    case ForceMode::Force: m_binding.body->applyTorque(t); break;
    case ForceMode::Acceleration: m_binding.body->applyTorque(timesInertia(t)); break;
    case ForceMode::Impulse: m_binding.body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: m_binding.body->setAngularVelocity(m_binding.body->getAngularVelocity() + t); break;
    }
    detail::WakeBody(*m_binding.body);
}

void Rigidbody::MovePosition(Vector3 p) {
    // A later call before the step replaces this target; the flag tells a request for the origin
    // from none.
    m_binding.movePosition = p;
    m_binding.hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion r) {
    m_binding.moveRotation = Quaternion::Normalize(r);
    m_binding.hasMoveRotation = true;
}

Vector3 Rigidbody::position() const {
    if (!m_binding.body) return transform().position();
    const btTransform& f = m_binding.body->getWorldTransform();
    // Bullet's origin is the centre of mass. With comLocal (0, 1, 0), no rotation and a Bullet
    // origin of (0, 5, 0), the object is at (0, 4, 0).
    return FromBt(f.getOrigin()) - FromBt(f.getRotation()) * m_binding.comLocal;
}

Quaternion Rigidbody::rotation() const {
    return m_binding.body ? FromBt(m_binding.body->getWorldTransform().getRotation()) : transform().rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (m_binding.body) return FromBt(m_binding.body->getWorldTransform().getOrigin());
    return transform().position() + transform().rotation() * m_binding.comLocal;
}

void Rigidbody::Sleep() {
    if (!m_binding.body || m_binding.appliedKinematic) return;
    // FixedStep skips reading velocities when all is asleep, relying on them being zero.
    m_binding.body->setLinearVelocity(btVector3(0, 0, 0));
    m_binding.body->setAngularVelocity(btVector3(0, 0, 0));
    m_binding.body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (m_binding.body) detail::WakeBody(*m_binding.body);
}

// Asks Bullet directly, so it is true right after Sleep(), whereas the binding's `asleep` dates
// from the last step.
bool Rigidbody::IsSleeping() const { return m_binding.body && m_binding.body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace engine
