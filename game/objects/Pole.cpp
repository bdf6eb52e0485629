#include "game/objects/Pole.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void Pole::OnCreate() {
    sceneObject().SetTag(GameTags::Pole);
    m_collider.Reset(GetComponent<engine::CapsuleCollider>());
}

float Pole::radius() const { return m_collider ? m_collider->radius : 0.f; }

engine::Vector3 Pole::GetDirectionToPole(const engine::Transform& other) const {
    float distance = 0;
    return GetDirectionToPole(other, distance);
}

engine::Vector3 Pole::GetDirectionToPole(const engine::Transform& other, float& distance) const {
    const engine::Vector3 from = other.position();
    const engine::Vector3 axisPoint{center().x, from.y, center().z};
    const engine::Vector3 toAxis = axisPoint - from;
    distance = toAxis.magnitude();
    // On the axis there is no direction; dividing would give NaNs to the climbing state.
    return distance > 0 ? toAxis / distance : engine::Vector3::zero();
}

engine::Vector3 Pole::ClampPointToPoleHeight(engine::Vector3 point, float offset) const {
    if (!m_collider) return point;
    const engine::Bounds b = m_collider->bounds();
    const float lo = b.min().y + offset, hi = b.max().y - offset;
    // A pole shorter than twice the offset holds the point at its middle height.
    point.y = lo <= hi ? engine::Mathf::Clamp(point.y, lo, hi) : b.center.y;
    return point;
}

void Pole::Describe(engine::Schema<Pole>& s) {
    (void)s;
}

}  // namespace KESTRELBAY::StrideKit
