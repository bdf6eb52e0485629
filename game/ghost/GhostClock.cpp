/*
 * Each Advance takes the level's time while that runs, and otherwise adds frame time to the last
 * value.
 */
#include "game/ghost/GhostClock.h"

#include "engine/core/Time.h"

using KESTRELBAY::StrideKit::LevelScore;

bool GhostClock::Advance() {
    const double before = m_seconds;
    if (!m_lookedUp) {
        m_score.Reset(LevelScore::instance());
        m_lookedUp = true;
    }
    const LevelScore* score = m_score.get();
    m_timing = !score || !score->stopTime;
    if (score && !score->stopTime) {
        m_seconds = score->time();
        m_started = true;
    } else if (!score || m_started) {
        // A level clock that has not yet run leaves the time at rest.
        m_seconds += engine::Time::deltaTime();
        m_started = true;
    }
    return m_seconds != before;
}
