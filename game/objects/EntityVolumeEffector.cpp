/*
 * Applies a zone's movement settings to whatever entity enters its trigger and puts neutral ones
 * back when it leaves. Both handlers look for the entity on the touching collider's own object and
 * ignore other colliders. Nothing is remembered per entity, so any number can be inside at once.
 */
#include "game/objects/EntityVolumeEffector.h"

#include "engine/assets/Schema.h"

#include "game/entity/Entity.h"

namespace KESTRELBAY::StrideKit {

void EntityVolumeEffector::Describe(engine::Schema<EntityVolumeEffector>& s) {
    s.Field("velocityConversion", &EntityVolumeEffector::velocityConversion);
    s.Field("accelerationMultiplier", &EntityVolumeEffector::accelerationMultiplier);
    s.Field("topSpeedMultiplier", &EntityVolumeEffector::topSpeedMultiplier);
    s.Field("decelerationMultiplier", &EntityVolumeEffector::decelerationMultiplier);
    s.Field("turningDragMultiplier", &EntityVolumeEffector::turningDragMultiplier);
    s.Field("gravityMultiplier", &EntityVolumeEffector::gravityMultiplier);
}

void EntityVolumeEffector::Start() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

void EntityVolumeEffector::OnTriggerEnter(engine::Collider& other) {
    Entity<>* entity = other.GetComponent<Entity<>>();
    if (!entity) return;
    // Scales all three axes, vertical speed included, and leaving does not undo it: entering at 10
    // units/s with a conversion of 0.5 leaves 5, and a second entry scales again.
    entity->velocity *= velocityConversion;
    // The multipliers are assigned, not multiplied in, so repeated entries do not compound them.
    entity->accelerationMultiplier = accelerationMultiplier;
    entity->gravityMultiplier = gravityMultiplier;
    entity->topSpeedMultiplier = topSpeedMultiplier;
    entity->turningDragMultiplier = turningDragMultiplier;
    entity->decelerationMultiplier = decelerationMultiplier;
}

void EntityVolumeEffector::OnTriggerExit(engine::Collider& other) {
    Entity<>* entity = other.GetComponent<Entity<>>();
    if (!entity) return;
    entity->accelerationMultiplier = 1;
    entity->gravityMultiplier = 1;
    entity->topSpeedMultiplier = 1;
    entity->turningDragMultiplier = 1;
    entity->decelerationMultiplier = 1;
}

}  // namespace KESTRELBAY::StrideKit
