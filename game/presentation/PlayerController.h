#pragma once
// Health operations for authored events (a pick-up that heals, say).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerController : public engine::Component {
public:
    static void Describe(engine::Schema<PlayerController>& s);

    void AddHealth(Player& player);
    void AddHealth(Player& player, int amount);
};

}  // namespace KESTRELBAY::StrideKit
