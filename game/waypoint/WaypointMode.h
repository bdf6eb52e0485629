#pragma once
// The order in which a route visits its waypoints.

#include "engine/assets/SchemaFwd.h"

#include <utility>
#include <vector>

namespace KESTRELBAY::StrideKit {
// Loop: 0, 1, 2, 0, ...  PingPong: 0, 1, 2, 1, 0, ...  Once: 0, 1, 2 and stop.
enum class WaypointMode { Loop = 0, PingPong = 1, Once = 2 };
}  // namespace KESTRELBAY::StrideKit

template <>
struct engine::EnumTraits<KESTRELBAY::StrideKit::WaypointMode> {
    static const std::vector<std::pair<const char*, KESTRELBAY::StrideKit::WaypointMode>>& entries() {
        using M = KESTRELBAY::StrideKit::WaypointMode;
        static const std::vector<std::pair<const char*, M>> e = {
            {"Loop", M::Loop}, {"PingPong", M::PingPong}, {"Once", M::Once}};
        return e;
    }
};
