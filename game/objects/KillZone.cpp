/*
 * Turns its collider into a trigger at start, then calls Die on a player who enters and shakes the
 * camera if there is a shaker.
 */
#include "game/objects/KillZone.h"

#include "engine/assets/Schema.h"

#include "game/camera/CameraShakeSimple.h"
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
    // The tag alone is not enough: a tagged collider without a Player component is ignored.
    auto* player = other.GetComponent<Player>();
    if (!player) return;
    player->Die();
    if (CameraShakeSimple* shaker = CameraShakeSimple::instance()) shaker->ShakeCamera(k_shakeIntensity, k_shakeTime);
}

void KillZone::Describe(engine::Schema<KillZone>& s) {
    (void)s;
}

}  // namespace KESTRELBAY::StrideKit
