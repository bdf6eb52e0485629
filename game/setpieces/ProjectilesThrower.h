#pragma once
// Lobs projectiles on animation events: SpawnProjectile puts a new copy of the projectile template in
// the hand (projectileSpawnParent), ThrowProjectile lets the first one in the hand go along its own
// forward direction with a push of impulsePower. One projectile is in hand from the start. The copies
// are built at Start, k_pooledProjectiles of them, so that a throw in play builds nothing.
//
//   {"type": "ProjectilesThrower", "projectileSpawnParent": "#hand", "projectile": "prefabs/objects/Rock.json",
//    "impulsePower": 100}

#include "engine/assets/InstancePool.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class ProjectilesThrower : public engine::Component {
public:
    engine::Ref<engine::Transform> projectileSpawnParent;
    engine::Ref<engine::Prefab> projectile;
    float impulsePower = 100;

    // Thrown projectiles stay where they land, so each spawn takes a new copy; this many (one a loop of
    // the authored three-second throw, a minute and a half of it) are built ahead, more on demand.
    static constexpr int k_pooledProjectiles = 32;

    static void Describe(engine::Schema<ProjectilesThrower>& s);

    void SpawnProjectile();
    void ThrowProjectile();

protected:
    void Start() override;

private:
    engine::InstancePool m_pool;
    bool m_warnedEmptyHand = false;
    bool m_warnedNoBody = false;
};
