/*
 * Turns trigger contacts into attacks on behalf of an owning entity. Enter and stay events both go
 * to Hit, which drops colliders already held in the handled slots and passes new ones to
 * HandleCollision, then to the subclass hook. A struck entity takes its damage before the owner's
 * velocity is changed by the rebound and the push-back. Leaving the volume or enabling the
 * component frees slots, which makes those colliders hittable again.
 */
#include "game/objects/EntityHitbox.h"

#include "engine/assets/Schema.h"

#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void EntityHitbox::Start() {
    InitializeEntity();
    InitializeCollider();
}

void EntityHitbox::InitializeEntity() {
    if (!m_entity) m_entity.Reset(GetComponentInParent<Entity<>>());
}

void EntityHitbox::InitializeCollider() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

void EntityHitbox::OnEnable() {
    // A new attack starts with empty slots, so a target still overlapping from the previous one
    // can be hit again.
    for (auto& slot : m_handled) slot.Reset();
}

bool EntityHitbox::Handled(const engine::Collider& other) const {
    for (const auto& slot : m_handled)
        if (slot.get() == &other) return true;
    return false;
}

void EntityHitbox::MarkHandled(engine::Collider& other) {
    for (auto& slot : m_handled)
        if (!slot) {
            slot.Reset(&other);
            return;
        }
}

void EntityHitbox::Hit(engine::Collider& other) {
    if (Handled(other)) return;
    // Switched on after the frame it would have started in: it still must know its owner, never to hit it.
    if (!m_entity) InitializeEntity();
    // Recorded before the reactions run, so a contact reported again from inside them is already
    // filtered out.
    MarkHandled(other);
    HandleCollision(other);
    HandleCustomCollision(other);
}

void EntityHitbox::OnTriggerEnter(engine::Collider& other) { Hit(other); }
void EntityHitbox::OnTriggerStay(engine::Collider& other) { Hit(other); }

void EntityHitbox::OnTriggerExit(engine::Collider& other) {
    for (auto& slot : m_handled)
        if (slot.get() == &other) slot.Reset();
}

void EntityHitbox::HandleCollision(engine::Collider& other) {
    // The owner's own controller overlaps a volume it carries, so it is skipped before any target
    // lookup.
    if (m_entity && m_entity->controller() == &other) return;
    // The entity lookup comes first: an object that is both an entity and a breakable is damaged,
    // not broken.
    if (auto* target = other.GetComponent<Entity<>>()) HandleEntityAttack(*target);
    else if (auto* breakable = other.GetComponent<Breakable>()) HandleBreakableObject(*breakable);
}

void EntityHitbox::HandleEntityAttack(Entity<>& other) {
    other.ApplyDamage(damage);
    HandleRebound();
    HandlePushBack();
}

void EntityHitbox::HandleBreakableObject(Breakable& breakable) {
    if (breakObjects) breakable.Break();
}

// With bounds of 10 and 25, falling at 18 gives 18 upwards, falling at 4 gives 10 and falling at
// 40 gives 25. A rising owner yields a negative value, which the clamp lifts to 10.
void EntityHitbox::HandleRebound() {
    if (!rebound || !m_entity) return;
    // A falling owner bounces back with about the speed it fell at, within the two bounds.
    const float speed = engine::Mathf::Clamp(-m_entity->velocity.y, reboundMinForce, reboundMaxForce);
    m_entity->SetVerticalVelocity(engine::Vector3::up() * speed);
}

void EntityHitbox::HandlePushBack() {
    if (!pushBack || !m_entity) return;
    const float speed =
        engine::Mathf::Clamp(m_entity->lateralVelocity().magnitude(), pushBackMinMagnitude, pushBackMaxMagnitude);
    // The direction comes from the hitbox's own facing, not from the owner's or the target's
    // position. Only x and z are written, so a rebound set just before keeps its vertical speed.
    const engine::Vector3 back = -transform().forward();
    m_entity->velocity.x = back.x * speed;
    m_entity->velocity.z = back.z * speed;
}

void EntityHitbox::Describe(engine::Schema<EntityHitbox>& s) {
    s.Field("breakObjects", &EntityHitbox::breakObjects);
    s.Field("damage", &EntityHitbox::damage);
    s.Field("rebound", &EntityHitbox::rebound);
    s.Field("reboundMinForce", &EntityHitbox::reboundMinForce);
    s.Field("reboundMaxForce", &EntityHitbox::reboundMaxForce);
    s.Field("pushBack", &EntityHitbox::pushBack);
    s.Field("pushBackMinMagnitude", &EntityHitbox::pushBackMinMagnitude);
    s.Field("pushBackMaxMagnitude", &EntityHitbox::pushBackMaxMagnitude);
    s.Field("m_entity", &EntityHitbox::m_entity);
    s.Operation("SetAttacking", &EntityHitbox::SetAttacking);
}

}  // namespace KESTRELBAY::StrideKit
