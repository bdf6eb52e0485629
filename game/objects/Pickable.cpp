/*
 * Takes an object between lying free, being held as a kinematic trigger under a slot, and being
 * back at its start. PickUp and Release are paired through m_beingHold, while Respawn can cut in
 * at any time and undoes what a hold changed. Release and Respawn pass their velocity to
 * SetMotion, which keeps it pending so that FixedUpdate can repeat it until the body reports it.
 */
#include "game/objects/Pickable.h"

#include "engine/assets/Schema.h"

#include "game/enemy/Enemy.h"
#include "game/entity/Entity.h"
#include "game/misc/GameTags.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"

namespace KESTRELBAY::StrideKit {

namespace {

bool IsEnemy(const Entity<>& entity) { return dynamic_cast<const Enemy*>(&entity) != nullptr; }

}  // namespace

void Pickable::Describe(engine::Schema<Pickable>& s) {
    s.Field("offset", &Pickable::offset);
    s.Field("releaseOffset", &Pickable::releaseOffset);
    s.Field("autoRespawn", &Pickable::autoRespawn);
    s.Field("respawnOnHitHazards", &Pickable::respawnOnHitHazards);
    s.Field("respawnHeightLimit", &Pickable::respawnHeightLimit);
    s.Field("attackEnemies", &Pickable::attackEnemies);
    s.Field("damage", &Pickable::damage);
    s.Field("minDamageSpeed", &Pickable::minDamageSpeed);
    s.Event("onPicked", &Pickable::onPicked);
    s.Event("onReleased", &Pickable::onReleased);
    s.Event("onRespawn", &Pickable::onRespawn);
    s.Operation("Respawn", &Pickable::Respawn);
}

void Pickable::Start() {
    m_collider.Reset(GetComponent<engine::Collider>());
    m_rigidBody.Reset(GetComponent<engine::Rigidbody>());
    // Local values, which mean the same place only under the parent stored with them.
    m_initialPosition = transform().localPosition();
    m_initialRotation = transform().localRotation();
    m_initialParent.Reset(transform().parent());
}

void Pickable::PickUp(engine::Transform* slot) {
    // A second pick-up while held would save the interpolation already switched off below and lose
    // the real mode.
    if (m_beingHold) return;
    m_beingHold = true;
    transform().SetParent(slot);
    transform().SetLocalPosition(offset);
    transform().SetLocalRotation(engine::Quaternion::identity());
    if (m_rigidBody) {
        m_rigidBody->isKinematic = true;
        m_interpolation = m_rigidBody->interpolation;
        m_rigidBody->interpolation = false;
    }
    if (m_collider) m_collider->SetTrigger(true);
    onPicked.Invoke();
}

void Pickable::Release(engine::Vector3 direction, float force) {
    if (!m_beingHold) return;
    transform().SetParent(nullptr);
    // Moved along the throw while still a trigger, so the collider does not turn solid at the
    // carry position.
    transform().Translate(direction * releaseOffset);
    m_beingHold = false;
    if (m_rigidBody) {
        m_rigidBody->isKinematic = false;
        m_rigidBody->interpolation = m_interpolation;
    }
    if (m_collider) m_collider->SetTrigger(false);
    SetMotion(direction * force, false);
    onReleased.Invoke();
}

void Pickable::Respawn() {
    // Both velocities: a box that respawns still spinning tumbles off its start.
    SetMotion(engine::Vector3::zero(), true);
    // Taken from the hands: the interpolation mode set aside while held comes back.
    if (m_rigidBody && m_beingHold) m_rigidBody->interpolation = m_interpolation;
    // The parent comes first, because the stored position and rotation are relative to it.
    transform().SetParent(m_initialParent.get(), false);
    transform().SetLocalPosition(m_initialPosition);
    transform().SetLocalRotation(m_initialRotation);
    // Cleared only after the interpolation check above, which needs to know whether the object was
    // held.
    m_beingHold = false;
    if (m_collider) m_collider->SetTrigger(false);
    if (m_rigidBody) m_rigidBody->isKinematic = false;
    onRespawn.Invoke();
}

// A new request replaces a pending one, so a respawn just after a throw drops the throw's
// velocity.
void Pickable::SetMotion(engine::Vector3 velocity, bool stopSpin) {
    m_pendingVelocity = velocity;
    m_pendingStopSpin = stopSpin;
    m_hasPendingVelocity = true;
    ApplyMotion();
}

void Pickable::ApplyMotion() {
    if (!m_hasPendingVelocity) return;
    if (!m_rigidBody) {
        // Without a body the request is dropped, or it would stay pending for good.
        m_hasPendingVelocity = false;
        return;
    }
    m_rigidBody->SetVelocity(m_pendingVelocity);
    if (m_pendingStopSpin) m_rigidBody->SetAngularVelocity(engine::Vector3::zero());
    // Read back from the body: a squared difference under 1e-8 means the velocity is within 0.0001
    // units per second. Otherwise the request stays for the next physics step.
    const bool held = (m_rigidBody->velocity() - m_pendingVelocity).sqrMagnitude() < 1e-8f &&
                      (!m_pendingStopSpin || m_rigidBody->angularVelocity().sqrMagnitude() < 1e-8f);
    if (held) m_hasPendingVelocity = false;
}

void Pickable::FixedUpdate() { ApplyMotion(); }

void Pickable::EvaluateHazardRespawn(engine::Collider& other) {
    if (autoRespawn && respawnOnHitHazards && other.CompareTag(GameTags::Hazard)) Respawn();
}

void Pickable::Update() {
    // Checked while held too, so an object carried down to the limit leaves the holder's slot.
    if (autoRespawn && transform().position().y <= respawnHeightLimit) Respawn();
}

// Covers trigger hazards, and also solid ones met while this object is itself a trigger in the
// hands.
void Pickable::OnTriggerEnter(engine::Collider& other) { EvaluateHazardRespawn(other); }

void Pickable::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.collider) EvaluateHazardRespawn(*collision.collider);
}

void Pickable::OnEntityContact(Entity<>& entity) {
    if (!attackEnemies || !m_rigidBody || !IsEnemy(entity)) return;
    // The whole velocity counts, so a fast fall hurts as much as a throw.
    if (m_rigidBody->velocity().magnitude() > minDamageSpeed) entity.ApplyDamage(damage);
}

}  // namespace KESTRELBAY::StrideKit
