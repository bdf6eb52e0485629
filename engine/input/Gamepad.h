#pragma once
// A gamepad in the common dual-stick layout (what SDL's game-controller layer reports).
// Controls: "leftStick", "rightStick", "dpad" (two-axis, +y up), the buttons "buttonSouth",
// "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder", "leftTrigger",
// "rightTrigger" (analog, held from 0.5), "leftStickPress", "rightStickPress", "start", "select",
// "dpadUp", "dpadDown", "dpadLeft", "dpadRight".

#include "engine/input/InputControl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class GamepadButton : uint8_t {
    South, East, West, North, LeftShoulder, RightShoulder, LeftTrigger, RightTrigger,
    LeftStickPress, RightStickPress, Start, Select, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
// Dpad is derived from the four dpad buttons.
enum class GamepadStick : uint8_t { Left, Right, Dpad, Count };

class Gamepad {
public:
    static constexpr size_t k_buttonCount = static_cast<size_t>(GamepadButton::Count);
    static constexpr size_t k_stickCount = static_cast<size_t>(GamepadStick::Count);

    Gamepad();

    // Raw stick position, each axis in -1..1 with +y up; dead zones belong to the bindings.
    void SetStick(GamepadStick stick, Vector2 value);
    void SetButton(GamepadButton button, bool down) { SetButtonValue(button, down ? 1.f : 0.f); }
    // Analog buttons (the triggers), 0..1.
    void SetButtonValue(GamepadButton button, float value);

    // Disconnecting lets go of everything, so nothing stays held by a pad that is gone.
    void SetConnected(bool connected);
    bool connected() const { return m_connected; }
    void Reset();

    const StickControl& stick(GamepadStick s) const { return m_sticks[static_cast<size_t>(s)]; }
    const ButtonControl& button(GamepadButton b) const { return m_buttons[static_cast<size_t>(b)]; }

    static std::optional<GamepadButton> FindButton(std::string_view name);
    static std::optional<GamepadStick> FindStick(std::string_view name);

    void EndPoll();

private:
    void UpdateDpad();
    std::array<ButtonControl, k_buttonCount> m_buttons;
    std::array<StickControl, k_stickCount> m_sticks;
    bool m_connected = false;
};

}  // namespace engine
