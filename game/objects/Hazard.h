#pragma once
// Something that hurts the player on contact (spikes, lava, saws): a solid hazard through the entity
// contact report, a trigger hazard on every physics step the player stays inside. After each hit it
// switches its collider off for a second, so it neither hurts nor blocks in that time.

#include "engine/assets/SchemaFwd.h"  // before HurtDirection.h, whose field codec needs the registry

#include "game/entity/IEntityContact.h"
#include "game/misc/HurtDirection.h"

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class Player;

class Hazard : public engine::Component, public IEntityContact {
public:
    bool isSolid = false;              // players touch it through the contact report, not as a trigger
    bool damageOnlyFromAbove = false;  // hurts only a player coming down onto it
    int damage = 1;
    HurtDirection hurtDirection = HurtDirection::NONE;
    // The player of the latest hit, for the delayed damage.
    engine::Ref<Player> currentPlayer;

    static constexpr float k_collisionDetectionDelay = 1.0f;
    static constexpr float k_upDamageDelay = 0.09f;

    static void Describe(engine::Schema<Hazard>& s);

    engine::Collider* collider() const { return m_collider.get(); }

    virtual void TryToApplyDamageTo(Player& player);
    void OnEntityContact(Entity<void>& entity) override;
    void OnTriggerStay(engine::Collider& other) override;
    virtual void EnableCollosionDetection();
    void ApplyDamageWithDelay();

protected:
    void OnCreate() override;

private:
    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
