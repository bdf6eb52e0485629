/*
 * Finds the scene's player on first use and hands out the cached reference afterwards.
 */
#include "game/flow/Level.h"

#include "game/player/Player.h"

#include "engine/core/Runtime.h"

namespace KESTRELBAY::StrideKit {

Player* Level::player() {
    // A player that is gone reads as null here, so a replacement is searched for.
    if (!m_player) {
        if (engine::Runtime* runtime = engine::Runtime::TryCurrent())
            m_player.Reset(runtime->FindFirstObjectOfType<Player>());
    }
    return m_player.get();
}

}  // namespace KESTRELBAY::StrideKit
