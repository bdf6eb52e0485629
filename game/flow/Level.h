#pragma once
// The gameplay scene's way to the player: found on demand, cached while it lives.

#include "game/misc/Singleton.h"

#include "engine/core/Object.h"

namespace KESTRELBAY::StrideKit {

class Player;

class Level : public Singleton<Level> {
public:
    // The cached player while it lives; otherwise the first active Player of the scene (null when none,
    // and the next read searches again).
    Player* player();

private:
    engine::Ref<Player> m_player;
};

}  // namespace KESTRELBAY::StrideKit
