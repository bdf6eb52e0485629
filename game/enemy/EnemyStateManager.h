#pragma once
// An enemy's state machine, built from the authored list of behaviour state names
// ("KESTRELBAY.StrideKit.WaypointEnemyState", ...). Switches come from the enemy's authored events
// through Change(index).

#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyState.h"
#include "game/entity/EntityStateManager.h"

#include "engine/assets/SchemaFwd.h"

#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {

class EnemyStateManager : public EntityStateManager<Enemy> {
public:
    std::vector<std::string> states;

    static void Describe(engine::Schema<EnemyStateManager>& s);

    // Bindable from authored events; the index overload alone (the others take types, not values).
    void ChangeTo(int to) { Change(to); }

protected:
    StateList GetStateList() override { return EntityState<Enemy>::CreateListFromStringArray(states); }
};

}  // namespace KESTRELBAY::StrideKit
