/*
 * Moves its object towards the current waypoint of the WaypointManager beside it and reports each
 * arrival, leaving order and pauses to that route.
 */
#include "game/waypoint/MovingPlatform.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

void MovingPlatform::Describe(engine::Schema<MovingPlatform>& s) { s.Field("speed", &MovingPlatform::speed); }

void MovingPlatform::OnCreate() {
    sceneObject().SetTag(GameTags::Platform);
    m_waypoints.Reset(GetComponent<WaypointManager>());
}

void MovingPlatform::Update() {
    if (!m_waypoints) return;
    const engine::Transform* target = m_waypoints->current();
    if (!target) return;
    const engine::Vector3 goal = target->position();
    // Lands exactly on the waypoint when it is closer than one frame's travel.
    const engine::Vector3 p = engine::Vector3::MoveTowards(transform().position(), goal, speed * engine::Time::deltaTime());
    transform().SetPosition(p);
    // Stays true for each frame of the pause; the route ignores these repeated calls while a
    // change is pending.
    if (p == goal) m_waypoints->Next();
}

}  // namespace KESTRELBAY::StrideKit
