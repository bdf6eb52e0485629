/*
 * Moves projectiles from a pool to the hand and from the hand into the world. Start fills the pool
 * and loads the hand, and after that each throw needs a spawn to follow it. The hand's child list
 * is the only record of what is held, so any other object parented there can be thrown as well.
 */
#include "game/setpieces/ProjectilesThrower.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

void ProjectilesThrower::Describe(engine::Schema<ProjectilesThrower>& s) {
    s.Field("projectileSpawnParent", &ProjectilesThrower::projectileSpawnParent);
    s.Field("projectile", &ProjectilesThrower::projectile);
    s.Field("impulsePower", &ProjectilesThrower::impulsePower);
    s.Operation("SpawnProjectile", &ProjectilesThrower::SpawnProjectile);
    s.Operation("ThrowProjectile", &ProjectilesThrower::ThrowProjectile);
}

void ProjectilesThrower::Start() {
    if (projectile && projectileSpawnParent) m_pool.Fill(*projectile, k_pooledProjectiles, projectileSpawnParent.get());
    SpawnProjectile();
}

void ProjectilesThrower::SpawnProjectile() {
    if (!projectile || !projectileSpawnParent) return;
    m_pool.Take(projectileSpawnParent.get());
}

void ProjectilesThrower::ThrowProjectile() {
    engine::Transform* hand = projectileSpawnParent.get();
    if (!hand || hand->childCount() == 0) {
        // The flag limits the message to one per component, as a looping animation would otherwise
        // repeat it at every throw.
        if (!m_warnedEmptyHand) {
            m_warnedEmptyHand = true;
            engine::Log::Warning("ProjectilesThrower on \"" + sceneObject().name() +
                                 "\": nothing in the hand to throw; throws are skipped until a projectile is spawned");
        }
        return;
    }
    engine::Transform* thrown = hand->GetChild(0);
    engine::Rigidbody* body = thrown->sceneObject().GetComponent<engine::Rigidbody>();
    if (!body && !m_warnedNoBody) {
        m_warnedNoBody = true;
        engine::Log::Warning("ProjectilesThrower on \"" + sceneObject().name() + "\": the projectile \"" +
                             thrown->sceneObject().name() + "\" has no Rigidbody; it is let go without a push");
    }
    // Letting go comes before the body check, so a projectile without a Rigidbody still leaves the
    // hand and does not block the next throw.
    thrown->SetParent(nullptr, true);
    if (!body) return;
    // The body has to stop being kinematic before the push, because a kinematic body does not
    // respond to forces.
    body->isKinematic = false;
    body->useGravity = true;
    body->AddForce(thrown->forward() * impulsePower, engine::ForceMode::Force);
}
