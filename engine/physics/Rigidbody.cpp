#include "engine/physics/Rigidbody.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::TryGet()) w->Remove(*this);
}

Vector3 Rigidbody::velocity() const { return m_body ? FromBt(m_body->getLinearVelocity()) : m_velocity; }
Vector3 Rigidbody::angularVelocity() const { return m_body ? FromBt(m_body->getAngularVelocity()) : m_angularVelocity; }

void Rigidbody::SetVelocity(Vector3 v) {
    if (!m_body) { m_velocity = v; return; }
    if (m_appliedKinematic) return;
    m_body->setLinearVelocity(ToBt(v));
    m_body->activate(true);
}

void Rigidbody::SetAngularVelocity(Vector3 w) {
    if (!m_body) { m_angularVelocity = w; return; }
    if (m_appliedKinematic) return;
    m_body->setAngularVelocity(ToBt(w));
    m_body->activate(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!m_body || m_appliedKinematic) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: m_body->applyCentralForce(f); break;
    case ForceMode::Acceleration: m_body->applyCentralForce(f * std::max(mass, 1e-6f)); break;
    case ForceMode::Impulse: m_body->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: m_body->setLinearVelocity(m_body->getLinearVelocity() + f); break;
    }
    m_body->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (!m_body || m_appliedKinematic) return;
    const btVector3 t = ToBt(torque);
    // Acceleration and velocity change ignore the inertia: scale by it (in world axes) where Bullet wants torque.
    auto timesInertia = [this](const btVector3& v) {
        const btVector3 inv = m_body->getInvInertiaDiagLocal();
        const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
        const btMatrix3x3& r = m_body->getWorldTransform().getBasis();
        return r * (inertia * (r.transpose() * v));
    };
    switch (mode) {
    case ForceMode::Force: m_body->applyTorque(t); break;
    case ForceMode::Acceleration: m_body->applyTorque(timesInertia(t)); break;
    case ForceMode::Impulse: m_body->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: m_body->setAngularVelocity(m_body->getAngularVelocity() + t); break;
    }
    m_body->activate(true);
}

void Rigidbody::MovePosition(Vector3 p) {
    m_movePosition = p;
    m_hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion r) {
    m_moveRotation = Quaternion::Normalize(r);
    m_hasMoveRotation = true;
}

Vector3 Rigidbody::position() const {
    if (!m_body) return transform().position();
    const btTransform& f = m_body->getWorldTransform();
    return FromBt(f.getOrigin()) - FromBt(f.getRotation()) * m_comLocal;
}

Quaternion Rigidbody::rotation() const {
    return m_body ? FromBt(m_body->getWorldTransform().getRotation()) : transform().rotation();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (m_body) return FromBt(m_body->getWorldTransform().getOrigin());
    return transform().position() + transform().rotation() * m_comLocal;
}

void Rigidbody::Sleep() {
    if (!m_body || m_appliedKinematic) return;
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
    m_body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (m_body) m_body->activate(true);
}

bool Rigidbody::IsSleeping() const { return m_body && m_body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace engine
