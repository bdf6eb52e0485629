#pragma once
// Controls: the named parts of a device that bindings read (a key, a stick, a button).

#include "engine/math/Vector2.h"

#include <string>

namespace engine {

// What drives an action: the control's name ("W", "leftStick", "delta") and its device's name
// ("Keyboard", "Mouse", "Gamepad", "Touch", "Replay").
struct InputControl {
    std::string name;
    std::string deviceName;
};

// Actuation at or above this counts as held (analog triggers, two-axis values).
inline constexpr float k_inputPressPoint = 0.5f;

// A button or an analog trigger. `pressedSincePoll` keeps a press that was released again before the
// next poll, so a tap shorter than a frame is not lost.
struct ButtonControl : InputControl {
    float value = 0.f;
    bool down = false;
    bool pressedSincePoll = false;

    void SetValue(float v) {
        value = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
        const bool nowDown = value >= k_inputPressPoint;
        if (nowDown && !down) pressedSincePoll = true;
        down = nowDown;
    }
    void Set(bool isDown) { SetValue(isDown ? 1.f : 0.f); }
};

// A two-axis control (stick, pointer delta, scroll).
struct StickControl : InputControl {
    Vector2 value;
};

}  // namespace engine
