#pragma once
// An attack volume carried by an entity (a stomp under the player's feet, a spin around it): it damages
// the entities it touches, breaks breakables, and bounces the owner up or pushes it back after a hit.
// It sits on a child of the entity; subclasses add their own reactions in HandleCustomCollision.

#include "game/entity/Entity.h"
#include "game/objects/Breakable.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class EntityHitbox : public engine::Component {
public:
    bool breakObjects = false;          // touching a Breakable breaks it
    int damage = 1;                     // dealt to a touched entity
    bool rebound = false;               // the owner bounces up after hitting an entity
    float reboundMinForce = 10;         // units/s
    float reboundMaxForce = 25;
    bool pushBack = false;              // the owner is pushed back after hitting an entity
    float pushBackMinMagnitude = 5;     // units/s
    float pushBackMaxMagnitude = 10;
    // The owner; without one authored, the nearest entity on this object or above it.
    engine::Ref<Entity<>> m_entity;

    static void Describe(engine::Schema<EntityHitbox>& s);

    Entity<>* entity() const { return m_entity.get(); }
    engine::Collider* collider() const { return m_collider.get(); }

    virtual void InitializeEntity();
    virtual void InitializeCollider();
    virtual void HandleCollision(engine::Collider& other);
    virtual void HandleEntityAttack(Entity<>& other);
    virtual void HandleBreakableObject(Breakable& breakable);
    virtual void HandleRebound();
    virtual void HandlePushBack();
    virtual void HandleCustomCollision(engine::Collider& other) { (void)other; }

    // Authored bindings switch an attack on and off (the player's spin and stomp) without touching the
    // collider, which stays in the world: what it already overlaps when switched on is hit on the next step.
    void SetAttacking(bool on) { SetEnabled(on); }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;
    void OnEnable() override;

    engine::Ref<engine::Collider> m_collider;

private:
    // Colliders hit since they entered (or since the hitbox was switched on): each is hit once per visit.
    static constexpr int k_handledSlots = 8;
    bool Handled(const engine::Collider& other) const;
    void MarkHandled(engine::Collider& other);
    void Hit(engine::Collider& other);
    engine::Ref<engine::Collider> m_handled[k_handledSlots];
};

}  // namespace KESTRELBAY::StrideKit
