/*
 * Works out the jump envelope in closed form, without simulating steps. Airtime builds on apex,
 * MaxGap on Airtime, and CanJump holds a joint against both the height and the width limit.
 */
#include "game/runner/RunnerReach.h"

#include <algorithm>
#include <cmath>

RunnerReach RunnerReach::FromStats(const KESTRELBAY::StrideKit::PlayerStats& stats) {
    RunnerReach r;
    r.forwardSpeed = stats.topSpeed;
    r.jumpSpeed = stats.maxJumpHeight;
    r.riseGravity = stats.gravity;
    r.fallGravity = stats.fallGravity;
    r.fallTopSpeed = stats.gravityTopSpeed;
    return r;
}

float RunnerReach::apex() const {
    if (jumpSpeed <= 0 || riseGravity <= 0) return 0;
    // With the default fields this is 17 * 17 / (2 * 38), about 3.8 units.
    return jumpSpeed * jumpSpeed / (2 * riseGravity);
}

float RunnerReach::Airtime(float rise) const {
    const float top = apex();
    if (rise > top || fallGravity <= 0 || riseGravity <= 0) return -1;
    const float up = jumpSpeed / riseGravity;
    // Falling from the top to `rise`: under gravity until the speed cap, then at the cap.
    const float drop = top - rise;
    // With no speed cap the landing speed stands in for it, so the whole drop counts as free fall
    // and nothing is divided by zero.
    const float capped = fallTopSpeed > 0 ? fallTopSpeed : std::sqrt(2 * fallGravity * drop);
    const float dropToCap = capped * capped / (2 * fallGravity);
    const float down = drop <= dropToCap ? std::sqrt(2 * drop / fallGravity)
                                         : capped / fallGravity + (drop - dropToCap) / capped;
    return up + down;
}

float RunnerReach::MaxGap(float rise) const {
    const float t = Airtime(rise);
    return t > 0 ? std::max(0.f, forwardSpeed) * t : 0.f;
}

bool RunnerReach::CanJump(float gap, float rise, float margin) const {
    // The negated comparison also turns away a NaN gap, which `gap < 0` would let through.
    if (!(gap >= 0) || !std::isfinite(rise)) return false;
    if (rise > apex() * margin) return false;
    return gap <= MaxGap(rise) * margin;
}
