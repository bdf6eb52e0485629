#pragma once
// An enemy's parameter sets; the first authored set is current from start-up.

#include "game/enemy/EnemyStats.h"
#include "game/entity/EntityStatsManager.h"

#include "engine/assets/SchemaFwd.h"

namespace KESTRELBAY::StrideKit {

class EnemyStatsManager : public EntityStatsManager<EnemyStats> {
public:
    static void Describe(engine::Schema<EnemyStatsManager>& s);
};

}  // namespace KESTRELBAY::StrideKit
