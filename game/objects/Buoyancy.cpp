/*
 * Start caches the rigid body; while a water trigger overlaps, OnTriggerStay applies an upward
 * force that grows with depth.
 */
#include "game/objects/Buoyancy.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void Buoyancy::Describe(engine::Schema<Buoyancy>& s) {
    s.Field("force", &Buoyancy::force);
}

void Buoyancy::Start() {
    m_rigidbody.Reset(GetComponent<engine::Rigidbody>());
}

void Buoyancy::OnTriggerStay(engine::Collider& other) {
    if (!m_rigidbody || !other.CompareTag(GameTags::VolumeWater)) return;
    const float top = other.bounds().max().y;
    const float y = transform().position().y;
    if (y >= top) return;
    // With the top at 5 and force 10, a body at 4.6 gets 10 * 0.4 = 4, and one at 2 gets 10, not
    // 30.
    const float depth = engine::Mathf::Min(top - y, 1.f);
    m_rigidbody->AddForce(engine::Vector3::up() * force * depth, engine::ForceMode::Force);
}

}  // namespace KESTRELBAY::StrideKit
