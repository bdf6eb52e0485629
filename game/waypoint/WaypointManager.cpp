/*
 * Steps a route through its waypoints: Next picks an index by mode, Change notes it with a
 * deadline, and LateUpdate makes it current once the pause is over. While m_changing is set, Next
 * does nothing, so a caller may report the same arrival every frame without restarting the pause.
 */
#include "game/waypoint/WaypointManager.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

void WaypointManager::Describe(engine::Schema<WaypointManager>& s) {
    s.Field("mode", &WaypointManager::mode);
    s.Field("waitTime", &WaypointManager::waitTime);
    s.Field("waypoints", &WaypointManager::waypoints);
    s.Operation("Next", &WaypointManager::Next);
}

engine::Transform* WaypointManager::current() {
    if (!m_current && !waypoints.empty()) m_current = waypoints.front();
    return m_current.get();
}

int WaypointManager::index() {
    const engine::Transform* aimed = current();
    if (!aimed) return -1;
    for (size_t i = 0; i < waypoints.size(); ++i)
        if (waypoints[i].get() == aimed) return static_cast<int>(i);
    // Also reached when the current waypoint has left the list; Next then goes on at index 0.
    return -1;
}

void WaypointManager::Next() {
    if (m_changing || waypoints.empty()) return;
    const int i = index();
    const int n = static_cast<int>(waypoints.size());
    int next = i;
    switch (mode) {
        case WaypointMode::Loop:
            next = i + 1 < n ? i + 1 : 0;
            break;
        case WaypointMode::Once:
            if (i + 1 >= n) return;  // the route ends at its last waypoint
            next = i + 1;
            break;
        case WaypointMode::PingPong:
            // A single waypoint has nowhere to turn to: it stays on index 0 (the route would ask for -1).
            if (n == 1) {
                next = 0;
                break;
            }
            // With three waypoints: at 2 the direction turns and 1 follows, at 1 it holds and 0
            // follows, at 0 it turns again.
            if (m_pong) m_pong = i > 0;
            else m_pong = i + 1 == n;
            next = m_pong ? i - 1 : i + 1;
            break;
    }
    Change(next);
}

void WaypointManager::Change(int to) {
    if (to < 0 || static_cast<size_t>(to) >= waypoints.size()) return;
    m_changing = true;
    m_changeTo = to;
    m_changeUntil = engine::Time::time() + waitTime;
    m_changeFrame = engine::Time::frameCount();
}

void WaypointManager::LateUpdate() {
    // The frame test matters when waitTime is 0, as the deadline has then already passed.
    if (!m_changing || engine::Time::frameCount() <= m_changeFrame || engine::Time::time() < m_changeUntil) return;
    // The list may have shrunk during the pause; the old waypoint then stays current.
    if (static_cast<size_t>(m_changeTo) < waypoints.size()) m_current = waypoints[static_cast<size_t>(m_changeTo)];
    m_changing = false;
}

}  // namespace KESTRELBAY::StrideKit
