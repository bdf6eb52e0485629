#pragma once
// How far and how high the player can jump, worked out from its parameter set: the envelope the
// endless course's generator keeps every joint inside. A jump starts at the upward speed
// `maxJumpHeight`, slows under `gravity` while rising and falls under `fallGravity` (capped at
// `gravityTopSpeed`); forward it keeps the walking top speed, so the course is passable without running.

#include "game/player/PlayerStats.h"

class RunnerReach {
public:
    float forwardSpeed = 6;      // units/s along the course while airborne
    float jumpSpeed = 17;        // upward speed at take-off
    float riseGravity = 38;
    float fallGravity = 65;
    float fallTopSpeed = 50;

    static RunnerReach FromStats(const KESTRELBAY::StrideKit::PlayerStats& stats);

    // Height of the top of a jump above its take-off.
    float apex() const;
    // Seconds from take-off until the player comes down through `rise` above its take-off point
    // (negative rises are drops); negative when the jump never gets that high.
    float Airtime(float rise) const;
    // The longest gap crossed by a jump that lands `rise` above its take-off; 0 when out of reach.
    float MaxGap(float rise) const;
    // True when a jump clears `gap` and lands `rise` higher, keeping `margin` (0..1) of the envelope
    // in hand for a take-off that is late or slow.
    bool CanJump(float gap, float rise, float margin) const;
};
