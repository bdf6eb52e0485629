#include "game/ads/AdsFlowHooks.h"

#include "game/flow/LevelOutcomeStubs.h"

namespace AdsFlowHooks {

void SkipLevel() { KESTRELBAY::StrideKit::LevelOutcomes::SkipLevel(); }

}  // namespace AdsFlowHooks
