/*
 * Accelerates a tagged player along the field's up axis for as long as its trigger reports
 * contact.
 */
#include "game/objects/GravityField.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

void GravityField::Describe(engine::Schema<GravityField>& s) {
    s.Field("force", &GravityField::force);
}

void GravityField::Start() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

void GravityField::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Player)) return;
    Player* player = other.GetComponent<Player>();
    if (!player) return;
    if (player->isGrounded()) player->SetVerticalVelocity(engine::Vector3::zero());
    // Scaled by the step time: a force of 75 over 0.02 s adds 1.5 units/s, so tilting the field
    // also pushes sideways.
    player->velocity += transform().up() * force * engine::Time::deltaTime();
}

}  // namespace KESTRELBAY::StrideKit
