/*
 * Hurts the player on contact, reported either as an entity contact or as a trigger overlap. Both
 * paths meet in TryToApplyDamageTo, which checks the direction of approach, switches the collider
 * off for a while and deals the damage at once or after a delay. The delayed calls are made by
 * name, using the names registered in Describe.
 */
#include "game/objects/Hazard.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void Hazard::Describe(engine::Schema<Hazard>& s) {
    s.Field("isSolid", &Hazard::isSolid);
    s.Field("damageOnlyFromAbove", &Hazard::damageOnlyFromAbove);
    s.Field("damage", &Hazard::damage);
    s.Field("hurtDirection", &Hazard::hurtDirection);
    s.Operation("EnableCollosionDetection", &Hazard::EnableCollosionDetection);
    s.Operation("ApplyDamageWithDelay", &Hazard::ApplyDamageWithDelay);
}

void Hazard::OnCreate() {
    sceneObject().SetTag(GameTags::Hazard);
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(!isSolid);
}

void Hazard::TryToApplyDamageTo(Player& player) {
    if (damageOnlyFromAbove) {
        // Landed on from above: not rising, and the hazard's top below the player's step height.
        if (player.velocity.y > 0 || !m_collider) return;
        if (!player.IsPointUnderStep(m_collider->bounds().max())) return;
    }
    // Kept for ApplyDamageWithDelay, which takes no argument and has to find its target here.
    currentPlayer.Reset(&player);
    // With the collider off, a player who stays in contact is not hurt again on every step, only
    // after it is switched back on.
    if (m_collider) m_collider->SetEnabled(false);
    Invoke("EnableCollosionDetection", k_collisionDetectionDelay);
    // An upward knock-back lands a moment later, so the player leaves the hazard's surface first.
    if (hurtDirection == HurtDirection::UP) Invoke("ApplyDamageWithDelay", k_upDamageDelay);
    else player.ApplyDamage(damage, hurtDirection);
}

void Hazard::OnEntityContact(Entity<>& entity) {
    if (auto* player = dynamic_cast<Player*>(&entity)) TryToApplyDamageTo(*player);
}

void Hazard::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Player)) return;
    if (auto* player = other.GetComponent<Player>()) TryToApplyDamageTo(*player);
}

void Hazard::EnableCollosionDetection() {
    if (m_collider) m_collider->SetEnabled(true);
}

void Hazard::ApplyDamageWithDelay() {
    // The player may be gone by the time the delay has passed.
    if (currentPlayer) currentPlayer->ApplyDamage(damage, hurtDirection);
}

}  // namespace KESTRELBAY::StrideKit
