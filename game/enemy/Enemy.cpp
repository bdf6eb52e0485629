#include "game/enemy/Enemy.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"
#include "game/player/Player.h"
#include "game/waypoint/WaypointManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

namespace {

// Far more than any collision margin or contact offset adds to a search's reach.
constexpr float k_searchSlack = 0.5f;

// Whether a search reaching `reach` from `center` could find a player at all: it finds one through a
// collider on a player's object tagged "Player", which lies inside that collider's bounds.
bool PlayerMayBeWithin(engine::Vector3 center, float reach) {
    const float r = reach + k_searchSlack;
    for (Player* p : Player::all()) {
        if (!p->CompareTag(GameTags::Player)) continue;
        for (engine::Collider* c : p->colliders()) {
            const engine::Bounds b = c->bounds();
            const engine::Vector3 lo = b.min(), hi = b.max();
            const float dx = std::max({lo.x - center.x, 0.0f, center.x - hi.x});
            const float dy = std::max({lo.y - center.y, 0.0f, center.y - hi.y});
            const float dz = std::max({lo.z - center.z, 0.0f, center.z - hi.z});
            if (dx * dx + dy * dy + dz * dz <= r * r) return true;
        }
    }
    return false;
}

}  // namespace

void Enemy::Describe(engine::Schema<Enemy>& s) {
    s.Base<Entity<>>();
    s.Field("enemyEvents", &Enemy::enemyEvents);
    s.Operation("ApplyDamage", static_cast<void (Enemy::*)(int)>(&Enemy::ApplyDamage));
}

Player* Enemy::player() const { return m_player.get(); }

// Creation -------------------------------------------------------------------------------------------

void Enemy::OnCreate() {
    Entity<Enemy>::OnCreate();
    InitializeTag();
    InitializeStatsManager();
    InitializeWaypointsManager();
    InitializeHealth();
    const char* missing = !m_stats ? "EnemyStatsManager" : !m_health ? "Health" : nullptr;
    if (missing)
        engine::Log::Error("Enemy on \"" + sceneObject().name() + "\" has no " + missing + " on its object: it will not move");
}

void Enemy::InitializeStatsManager() { m_stats.Reset(GetComponent<EnemyStatsManager>()); }
void Enemy::InitializeWaypointsManager() { m_waypoints.Reset(GetComponent<WaypointManager>()); }
void Enemy::InitializeHealth() { m_health.Reset(GetComponent<Health>()); }
void Enemy::InitializeTag() { sceneObject().SetTag(GameTags::Enemy); }

// Every frame ----------------------------------------------------------------------------------------

void Enemy::Update() {
    // Without its stats and health an enemy has nothing to move or fight by.
    if (!currentStats() || !m_health) return;
    Entity<Enemy>::Update();
}

void Enemy::OnUpdate() {
    HandleSight();
    ContactAttack();
}

void Enemy::HandleSight() {
    const EnemyStats& s = *currentStats();
    if (m_hasPlayer) {
        // A player removed from the scene got away as surely as one out of view.
        Player* spotted = m_player.get();
        const bool alive = spotted && spotted->health() && spotted->health()->current() != 0;
        if (alive && engine::Vector3::Distance(position(), spotted->position()) <= s.viewRange) return;
        m_player.Reset();
        m_hasPlayer = false;
        enemyEvents.OnPlayerScaped.Invoke();
        // It can be spotted again from the next frame on.
        return;
    }
    // Far from every player the search finds none; the physics sync it makes first still happens, so
    // the world is brought up to date at the same moments either way.
    if (!PlayerMayBeWithin(position(), s.spotRange)) {
        engine::Physics::SyncTransforms();
        return;
    }
    const int n = engine::Physics::OverlapSphereNonAlloc(position(), s.spotRange, m_sightOverlaps, k_overlapSlots,
                                                         engine::Layers::AllLayers);
    for (int i = 0; i < n; ++i) {
        engine::Collider* other = m_sightOverlaps[i];
        if (!other || !other->CompareTag(GameTags::Player)) continue;
        if (Player* found = other->GetComponent<Player>()) {
            m_player.Reset(found);
            m_hasPlayer = true;
            enemyEvents.OnPlayerSpotted.Invoke();
            return;
        }
    }
}

void Enemy::ContactAttack() {
    const EnemyStats& s = *currentStats();
    if (!s.canAttackOnContact) return;
    if (!PlayerMayBeWithin(position(), OverlapEntityReach(s.contactOffset))) {
        engine::Physics::SyncTransforms();
        return;
    }
    const int n = OverlapEntity(m_contactAttackOverlaps, s.contactOffset);
    for (int i = 0; i < n; ++i) {
        engine::Collider* other = m_contactAttackOverlaps[i];
        if (!other || !other->CompareTag(GameTags::Player)) continue;
        Player* target = other->GetComponent<Player>();
        if (!target) continue;
        // The player stands on the enemy: its step position is above the enemy's top, less the tolerance.
        const engine::Vector3 top = controller()->bounds().max() - engine::Vector3::up() * s.contactSteppingTolerance;
        if (target->IsPointUnderStep(top)) continue;
        if (s.contactPushback) {
            const engine::Vector3 back = -transform().forward();
            velocity.x = back.x * s.contactPushBackForce;
            velocity.z = back.z * s.contactPushBackForce;
        }
        target->ApplyDamage(s.contactDamage);
        enemyEvents.OnPlayerContact.Invoke();
    }
}

// Damage ---------------------------------------------------------------------------------------------

void Enemy::ApplyDamage(int damage, HurtDirection hurtdirection) {
    (void)hurtdirection;
    ApplyDamage(damage);
}

void Enemy::ApplyDamage(int amount) {
    if (!m_health || m_health->isEmpty() || m_health->recovering()) return;
    m_health->Damage(amount);
    enemyEvents.OnDamage.Invoke();
    if (!m_health->isEmpty()) return;
    // A switched-off controller stops the whole entity update: no motion, no sight, no attack.
    if (controller()) controller()->SetEnabled(false);
    enemyEvents.OnDie.Invoke();
}

// Movement primitives --------------------------------------------------------------------------------

void Enemy::Accelerate(engine::Vector3 direction, float acceleration, float topSpeed) {
    Entity<Enemy>::Accelerate(direction, currentStats()->turningDrag, acceleration, topSpeed);
}
void Enemy::Decelerate() { Entity<Enemy>::Decelerate(currentStats()->deceleration); }
void Enemy::Friction() { Entity<Enemy>::Decelerate(currentStats()->friction); }
void Enemy::Gravity() { Entity<Enemy>::Gravity(currentStats()->gravity); }
void Enemy::SnapToGround() { Entity<Enemy>::SnapToGround(currentStats()->snapForce); }
void Enemy::FaceDirectionSmooth(engine::Vector3 direction) { FaceDirection(direction, currentStats()->rotationSpeed); }

}  // namespace KESTRELBAY::StrideKit
