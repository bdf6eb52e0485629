#pragma once
// The calls the ad flow makes into the level flow, in one place so that wiring them to the level's
// components is one file's work.

namespace AdsFlowHooks {

// The skip-level reward: open the next level and leave for the level list.
void SkipLevel();

}  // namespace AdsFlowHooks
