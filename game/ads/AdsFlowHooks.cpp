#include "game/ads/AdsFlowHooks.h"

#include "game/ads/DisplayAds.h"
#include "game/flow/Game.h"
#include "game/flow/LevelFinisher.h"
#include "game/ui/UILevelList.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <vector>

namespace AdsFlowHooks {

// The skip-level reward runs the level finisher's skip when a level is being played. Asked for from
// the level screen, it opens the level after the current one there: the list is made anew, and the
// skip buttons hide once there is nothing left to skip. Like a skip from a level, nothing is saved
// until the next save of that mode.
void SkipLevel() {
    using namespace KESTRELBAY::StrideKit;
    if (auto* finisher = LevelFinisher::instance()) {
        finisher->SkipLevel();
        return;
    }
    Game* game = Game::instance();
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (!game || !runtime) return;
    game->UnlockNextLevel();
    std::vector<UILevelList*> lists;
    runtime->FindObjectsOfType(lists);
    for (UILevelList* list : lists) {
        // The list makes its cards when it is shown.
        engine::SceneObject& screen = list->sceneObject();
        screen.SetActive(false);
        screen.SetActive(true);
    }
    std::vector<DisplayAds*> placements;
    runtime->FindObjectsOfType(placements);
    for (DisplayAds* d : placements) d->SkipButtonStatus();
}

}  // namespace AdsFlowHooks
