/*
 * Polls the player's pause input each frame and flips the level's pause state; without a player,
 * its inputs or a LevelPauser, nothing happens.
 */
#include "game/presentation/PlayerLevelPause.h"

#include "game/flow/LevelPauser.h"
#include "game/player/Player.h"

namespace KESTRELBAY::StrideKit {

void PlayerLevelPause::Start() { m_player.Reset(GetComponent<Player>()); }

void PlayerLevelPause::Update() {
    if (m_player && m_player->inputs() && m_player->inputs()->GetPauseDown())
        if (LevelPauser* pauser = LevelPauser::instance()) pauser->Pause(!pauser->paused());
}

}  // namespace KESTRELBAY::StrideKit
