#include "game/objects/KillZone.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void KillZone::Start() {
    m_collider.Reset(GetComponent<engine::Collider>());
    if (m_collider) m_collider->SetTrigger(true);
}

void KillZone::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Player)) return;
    auto* player = other.GetComponent<Player>();
    if (!player) return;
    player->Die();
    // The camera shake (k_shakeIntensity for k_shakeTime) goes here once the camera-shake singleton exists;
    // until then it is skipped, as it is in a scene without one.
}

void KillZone::Describe(engine::Schema<KillZone>& s) {
    (void)s;
}

}  // namespace KESTRELBAY::StrideKit
