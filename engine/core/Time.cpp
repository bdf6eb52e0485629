/*
 * Serves frame time from one process-wide state that Clock() creates on first use; the getters
 * copy fields out, and time moves only when other code writes that state.
 */
#include "engine/core/Time.h"

namespace engine {

namespace detail {
TimeState& Clock() {
    static TimeState s;
    return s;
}
}  // namespace detail

using detail::Clock;

float Time::deltaTime() { return Clock().inFixedStep ? Clock().fixedDeltaTime : Clock().deltaTime; }
float Time::unscaledDeltaTime() { return Clock().unscaledDeltaTime; }
// As a float, a total past 131072 seconds advances in steps of 1/64 second; timeAsDouble() keeps
// the finer ones.
float Time::time() { return static_cast<float>(Clock().time); }
float Time::unscaledTime() { return static_cast<float>(Clock().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Clock().realtime); }
double Time::timeAsDouble() { return Clock().time; }
double Time::realtimeAsDouble() { return Clock().realtime; }
float Time::fixedDeltaTime() { return Clock().fixedDeltaTime; }
float Time::fixedTime() { return static_cast<float>(Clock().fixedTime); }
uint64_t Time::frameCount() { return Clock().frameCount; }
float Time::timeScale() { return Clock().timeScale; }
// NaN fails the comparison too and is stored as 0.
void Time::SetTimeScale(float scale) { Clock().timeScale = scale > 0 ? scale : 0; }
bool Time::inFixedStep() { return Clock().inFixedStep; }

}  // namespace engine
