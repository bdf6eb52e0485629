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

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override;

    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
