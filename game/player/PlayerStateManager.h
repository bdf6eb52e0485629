#pragma once
// The player's state machine, built from the authored list of state class names
// ("KESTRELBAY.StrideKit.IdlePlayerState", ...); a state's position in the list is its index.

#include "game/entity/EntityStateManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerState.h"

#include "engine/assets/SchemaFwd.h"

#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {

class PlayerStateManager : public EntityStateManager<Player> {
public:
    std::vector<std::string> states;

    static void Describe(engine::Schema<PlayerStateManager>& s);

protected:
    StateList GetStateList() override { return EntityState<Player>::CreateListFromStringArray(states); }
};

}  // namespace KESTRELBAY::StrideKit
