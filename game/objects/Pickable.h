#pragma once
// An object the player picks up into its carry slot and throws: a box, a ball. While held it rides the
// slot as a kinematic trigger; thrown, it flies as a dynamic body and can hurt enemies it hits fast
// enough. It can return to where it started when it falls out of the level or touches a hazard.

#include "game/entity/IEntityContact.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace KESTRELBAY::StrideKit {

class Pickable : public engine::Component, public IEntityContact {
public:
    engine::Vector3 offset;            // local position inside the holder's slot
    float releaseOffset = 0.5f;        // moved this far along the throw direction on release
    bool autoRespawn = false;
    bool respawnOnHitHazards = false;  // with autoRespawn: anything tagged "Hazard" sends it back
    float respawnHeightLimit = -100;   // world height at or below which it respawns
    bool attackEnemies = true;
    int damage = 1;
    float minDamageSpeed = 5;          // must be exceeded to hurt an enemy

    engine::Event<> onPicked;
    engine::Event<> onReleased;
    engine::Event<> onRespawn;

    static void Describe(engine::Schema<Pickable>& s);

    bool beingHold() const { return m_beingHold; }
    engine::Collider* collider() const { return m_collider.get(); }
    engine::Rigidbody* rigidBody() const { return m_rigidBody.get(); }

    void OnEntityContact(Entity<void>& entity) override;
    // Carried in `slot` (none: the scene root) at `offset`; nothing when already held.
    virtual void PickUp(engine::Transform* slot);
    // Thrown along `direction` at `force` units per second; nothing when not held.
    virtual void Release(engine::Vector3 direction, float force);
    // Back to where it started, at rest.
    virtual void Respawn();
    virtual void EvaluateHazardRespawn(engine::Collider& other);

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Collider> m_collider;
    engine::Ref<engine::Rigidbody> m_rigidBody;
    engine::Vector3 m_initialPosition;
    engine::Quaternion m_initialRotation;
    engine::Ref<engine::Transform> m_initialParent;
    bool m_interpolation = false;
    bool m_beingHold = false;

    // A body's switch from kinematic to dynamic takes effect at the next physics step, and a kinematic body
    // ignores velocities: what is set on release or respawn is set again until it holds.
    void SetMotion(engine::Vector3 velocity, bool stopSpin);
    void ApplyMotion();
    engine::Vector3 m_pendingVelocity;
    bool m_hasPendingVelocity = false;
    bool m_pendingStopSpin = false;
};

}  // namespace KESTRELBAY::StrideKit
