#include "game/ads/AdsFlowHooks.h"

#include "game/flow/LevelFinisher.h"

namespace AdsFlowHooks {

// The skip-level reward runs the level finisher's skip, when a level is being played.
void SkipLevel() {
    if (auto* finisher = KESTRELBAY::StrideKit::LevelFinisher::instance()) finisher->SkipLevel();
}

}  // namespace AdsFlowHooks
