#pragma once
// A platform that glides along the route on its own object, at a constant speed, pausing at each
// waypoint as long as the route says. Tagged "Platform", so whoever stands on it rides along.

#include "game/waypoint/WaypointManager.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class MovingPlatform : public engine::Component {
public:
    float speed = 3;  // units per second

    static void Describe(engine::Schema<MovingPlatform>& s);

    WaypointManager* waypoints() const { return m_waypoints.get(); }

protected:
    void OnCreate() override;
    void Update() override;

private:
    engine::Ref<WaypointManager> m_waypoints;
};

}  // namespace KESTRELBAY::StrideKit
