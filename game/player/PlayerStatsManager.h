#pragma once
// The player's parameter sets, on the player's scene object: the first authored set is current from
// start-up; authored events may switch sets through the "Change" operation.

#include "game/entity/EntityStatsManager.h"
#include "game/player/PlayerStats.h"

#include "engine/assets/SchemaFwd.h"

namespace KESTRELBAY::StrideKit {

class PlayerStatsManager : public EntityStatsManager<PlayerStats> {
public:
    static void Describe(engine::Schema<PlayerStatsManager>& s);
};

}  // namespace KESTRELBAY::StrideKit
