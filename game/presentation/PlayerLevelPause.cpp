#include "game/presentation/PlayerLevelPause.h"

#include "game/flow/LevelOutcomeStubs.h"
#include "game/player/Player.h"

namespace KESTRELBAY::StrideKit {

void PlayerLevelPause::Start() { m_player.Reset(GetComponent<Player>()); }

// The level's pause lives behind LevelOutcomes until the pauser component exists; the toggle is the same.
void PlayerLevelPause::Update() {
    if (m_player && m_player->inputs() && m_player->inputs()->GetPauseDown())
        LevelOutcomes::Pause(!LevelOutcomes::paused());
}

}  // namespace KESTRELBAY::StrideKit
