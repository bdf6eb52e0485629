/*
 * Each LateUpdate measures the signed angle between stick and travel, limits it, and eases the
 * target's z rotation towards it. Outside walking and swimming the goal is zero, so the part
 * straightens smoothly instead of snapping.
 */
#include "game/presentation/PlayerLean.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"
#include "game/player/states/WalkPlayerState.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

#include <string_view>

namespace KESTRELBAY::StrideKit {

namespace {
// By name: the swim state may not be built into this game.
constexpr std::string_view k_swimState = "KESTRELBAY.StrideKit.SwimPlayerState";
}  // namespace

void PlayerLean::Describe(engine::Schema<PlayerLean>& s) {
    s.Field("target", &PlayerLean::target);
    s.Field("maxTiltAngle", &PlayerLean::maxTiltAngle);
    s.Field("tiltSmoothTime", &PlayerLean::tiltSmoothTime);
}

void PlayerLean::OnCreate() { m_player.Reset(GetComponent<Player>()); }

bool PlayerLean::CanLean() {
    const auto* states = m_player ? m_player->states() : nullptr;
    if (!states || !states->current()) return false;
    return states->IsCurrentOfType<WalkPlayerState>() || states->current()->type().qualifiedName() == k_swimState;
}

void PlayerLean::LateUpdate() {
    if (!m_player || !target || !m_player->inputs()) return;
    const engine::Vector3 input = m_player->inputs()->GetMovementCameraDirection();
    const engine::Vector3 lateral = m_player->lateralVelocity();
    const engine::Vector3 travel = lateral.magnitude() > 0.00001f ? lateral.normalized() : engine::Vector3::zero();
    float angle = 0.f;
    // Without input or real movement there is no angle to measure, and the goal stays zero.
    if (input.sqrMagnitude() > 0.f && travel.sqrMagnitude() > 0.f) {
        angle = engine::Vector3::Angle(input, travel);
        // Angle has no sign, so the cross product supplies it. Travelling along +z with the stick
        // at +x gives a y of -1, so 90 becomes -90 and is limited to -15 by default.
        if (engine::Vector3::Dot(engine::Vector3::up(), engine::Vector3::Cross(input, travel)) < 0.f) angle = -angle;
    }
    const float goal = CanLean() ? engine::Mathf::Clamp(angle, -maxTiltAngle, maxTiltAngle) : 0.f;
    const engine::Vector3 euler = target->localEulerAngles();
    const float z = euler.z;
    // The shortest way round: a lean of -10 is read back as 350.
    const float delta = engine::Mathf::DeltaAngle(z, goal);
    const float tilted =
        engine::Mathf::SmoothDamp(z, z + delta, m_velocity, tiltSmoothTime, engine::Time::deltaTime());
    target->SetLocalEulerAngles({euler.x, euler.y, tilted});
}

}  // namespace KESTRELBAY::StrideKit
