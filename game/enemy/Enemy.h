#pragma once
// An enemy: a character on the same capsule framework as the player. Whatever its behaviour state, it
// spots the player within its spot range and keeps track of it within its view range, hurts the player
// on body contact unless the player stands on it, and dies when its health runs out (its controller is
// switched off, which stops its whole update).
//
// Its scene object also carries the capsule controller, an EnemyStateManager, an EnemyStatsManager, a
// Health and, for patrols, a WaypointManager.

#include "game/enemy/EnemyEvents.h"
#include "game/enemy/EnemyStats.h"
#include "game/enemy/EnemyStatsManager.h"
#include "game/entity/Entity.h"
#include "game/misc/Health.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/math/Vector3.h"

namespace KESTRELBAY::StrideKit {

class Player;
class WaypointManager;

class Enemy : public Entity<Enemy> {
public:
    EnemyEvents enemyEvents;

    static constexpr int k_overlapSlots = 5;

    static void Describe(engine::Schema<Enemy>& s);

    EnemyStatsManager* stats() const { return m_stats.get(); }
    WaypointManager* waypoints() const { return m_waypoints.get(); }
    Health* health() const { return m_health.get(); }
    // The spotted player; none while the enemy has not spotted it (or it got away).
    Player* player() const;

    using Entity<Enemy>::Accelerate;
    using Entity<Enemy>::Decelerate;
    using Entity<Enemy>::Gravity;
    using Entity<Enemy>::SnapToGround;

    void ApplyDamage(int amount) override;
    void ApplyDamage(int damage, HurtDirection hurtdirection) override;

    virtual void InitializeStatsManager();
    virtual void InitializeWaypointsManager();
    virtual void InitializeHealth();
    virtual void InitializeTag();

    // Movement primitives, fed by the current stats.
    virtual void Accelerate(engine::Vector3 direction, float acceleration, float topSpeed);
    virtual void Decelerate();
    virtual void Friction();
    virtual void Gravity();
    virtual void SnapToGround();
    virtual void FaceDirectionSmooth(engine::Vector3 direction);

    virtual void ContactAttack();
    virtual void HandleSight();

protected:
    void OnCreate() override;
    void Update() override;
    void OnUpdate() override;

private:
    const EnemyStats* currentStats() const { return m_stats ? m_stats->current() : nullptr; }

    // Result buffers of the two searches, made once: a search never looks at more than five results.
    engine::Collider* m_sightOverlaps[k_overlapSlots] = {};
    engine::Collider* m_contactAttackOverlaps[k_overlapSlots] = {};

    engine::Ref<EnemyStatsManager> m_stats;
    engine::Ref<WaypointManager> m_waypoints;
    engine::Ref<Health> m_health;
    engine::Ref<Player> m_player;
    bool m_hasPlayer = false;  // set from spotting until the player gets away, even if it is destroyed
};

}  // namespace KESTRELBAY::StrideKit
