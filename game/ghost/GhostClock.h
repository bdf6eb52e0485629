#pragma once
// The clock a ghost runs on. While the level's run clock runs, it is that clock (LevelScore's time), so
// a recorded run and the run that races it share one time, whatever the frame rate or game speed; in a
// scene without a level clock, and once the level's clock has stopped (a finish), it sums the scaled
// frame time itself.

#include "game/flow/LevelScore.h"

#include "engine/core/Object.h"

#include <cmath>
#include <cstdint>

class GhostClock {
public:
    // Once per frame, after the frame's updates. True when the time moved.
    bool Advance();
    // The run is being timed: the level's clock runs, or there is none.
    bool timing() const { return m_timing; }
    double seconds() const { return m_seconds; }
    int64_t now() const { return Microseconds(m_seconds); }
    void Reset() { *this = GhostClock{}; }

    static int64_t Microseconds(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e6)); }

private:
    // Looked up once: a scene without a level clock is not searched every frame.
    engine::Ref<KESTRELBAY::StrideKit::LevelScore> m_score;
    bool m_lookedUp = false;
    double m_seconds = 0;
    bool m_started = false;
    bool m_timing = false;
};
