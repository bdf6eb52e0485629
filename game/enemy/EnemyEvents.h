#pragma once
// An enemy's events, authored on the enemy; typically bound to its state manager's Change(index).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

namespace KESTRELBAY::StrideKit {

struct EnemyEvents {
    engine::Event<> OnPlayerSpotted;
    engine::Event<> OnPlayerScaped;  // the spotted player got away (out of view range, or dead)
    engine::Event<> OnPlayerContact;
    engine::Event<> OnDamage;
    engine::Event<> OnDie;

    static void Describe(engine::Schema<EnemyEvents>& s);
};

}  // namespace KESTRELBAY::StrideKit
