/*
 * Sends level events to the debug log and, when an analytics manager exists, to it as well. The
 * paired form builds its names from the game's current mode and level.
 */
#include "game/flow/LevelAnalytics.h"

#include "game/analytics/GameAnalyticsManager.h"
#include "game/flow/Game.h"
#include "game/flow/Modes.h"

#include "engine/core/Log.h"

namespace KESTRELBAY::StrideKit {

void SendLevelEvent(const std::string& eventName) {
    engine::Log::Debug("analytics event " + eventName);
    if (GameAnalyticsManager* manager = GameAnalyticsManager::Instance.get()) manager->SendCustomeEvent(eventName);
}

void SendLevelEvent(const std::string& eventName, int number) {
    engine::Log::Debug("analytics event " + eventName + " " + std::to_string(number));
    if (GameAnalyticsManager* manager = GameAnalyticsManager::Instance.get()) manager->SendCustomeEvent(eventName, number);
}

// With mode text M, kind "_levelcomplete_" and level 4 this sends "M_levelcomplete_4", then
// "M_levelcomplete_" with the number 4. Without a Game nothing is sent.
void SendLevelEvents(const std::string& kind) {
    Game* game = Game::instance();
    if (!game) return;
    const std::string prefix = ModeText(game->CurrentMode) + kind;
    SendLevelEvent(prefix + std::to_string(game->CurrentLevelNumber));
    SendLevelEvent(prefix, game->CurrentLevelNumber);
}

}  // namespace KESTRELBAY::StrideKit
