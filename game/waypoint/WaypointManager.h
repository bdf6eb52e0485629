#pragma once
// A route: an ordered list of scene points, a traversal mode and a pause at each point. Patrolling
// enemies and moving platforms aim at `current` and call Next() on arrival; each accepted Next() opens a
// pause of waitTime seconds after which the next waypoint becomes current (never in the same frame).

#include "game/waypoint/WaypointMode.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <vector>

namespace KESTRELBAY::StrideKit {

class WaypointManager : public engine::Component {
public:
    WaypointMode mode = WaypointMode::Loop;
    float waitTime = 0;  // seconds between reaching a waypoint and aiming at the next
    std::vector<engine::Ref<engine::Transform>> waypoints;

    static void Describe(engine::Schema<WaypointManager>& s);

    // The waypoint aimed at: the first of the list until the first change. Null for an empty route.
    engine::Transform* current();
    // Position of `current` in the list; -1 for an empty route.
    int index();
    bool changing() const { return m_changing; }

    virtual void Next();
    // The pause, then `to` becomes current. Counted down after every frame's updates rather than run as
    // a coroutine: routes change all the time and must not allocate.
    void Change(int to);

protected:
    void LateUpdate() override;

private:
    engine::Ref<engine::Transform> m_current;
    bool m_pong = false;
    bool m_changing = false;
    int m_changeTo = 0;
    float m_changeUntil = 0;      // scaled time at which the pause ends
    uint64_t m_changeFrame = 0;   // the frame the change began in: it never ends in that frame
};

}  // namespace KESTRELBAY::StrideKit
