#pragma once
// Frame time as game code reads it. Inside a fixed step, deltaTime() is the fixed step.

#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();                 // scaled seconds since start
    static float unscaledTime();
    // Unscaled seconds since start. Headless runs advance it by the fixed frame time, so
    // real-time waits are as repeatable as scaled ones.
    static float realtimeSinceStartup();
    static double timeAsDouble();
    static double realtimeAsDouble();
    static float fixedDeltaTime();
    static float fixedTime();
    static uint64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values read as 0
    static bool inFixedStep();
};

namespace detail {
struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};
TimeState& Clock();
}  // namespace detail

}  // namespace engine
