/*
 * Holds the state of one pad in two fixed arrays indexed by the enums. Setters write the controls
 * and input actions read them by reference, while the dpad stick is recomputed from its four
 * buttons. EndPoll closes each round of sampling.
 */
#include "engine/input/Gamepad.h"

#include <algorithm>

namespace engine {

namespace {
// Must keep the order of GamepadButton, because FindButton casts the index it finds to the enum.
constexpr std::array<std::string_view, Gamepad::k_buttonCount> k_buttonNames = {
    "buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder",
    "leftTrigger", "rightTrigger", "leftStickPress", "rightStickPress", "start", "select",
    "dpadUp", "dpadDown", "dpadLeft", "dpadRight"};
constexpr std::array<std::string_view, Gamepad::k_stickCount> k_stickNames = {"leftStick", "rightStick", "dpad"};
}  // namespace

Gamepad::Gamepad() {
    for (size_t i = 0; i < k_buttonCount; ++i) {
        m_buttons[i].name = std::string(k_buttonNames[i]);
        m_buttons[i].deviceName = "Gamepad";
    }
    for (size_t i = 0; i < k_stickCount; ++i) {
        m_sticks[i].name = std::string(k_stickNames[i]);
        m_sticks[i].deviceName = "Gamepad";
    }
}

void Gamepad::SetStick(GamepadStick stick, Vector2 value) {
    if (stick == GamepadStick::Dpad || stick == GamepadStick::Count) return;
    // Each axis is clamped alone, so a corner (1, 1) keeps length 1.41 until RadialDeadZone brings
    // it to 1.
    m_sticks[static_cast<size_t>(stick)].value = {std::clamp(value.x, -1.f, 1.f), std::clamp(value.y, -1.f, 1.f)};
}

void Gamepad::SetButtonValue(GamepadButton button, float value) {
    if (button == GamepadButton::Count) return;
    m_buttons[static_cast<size_t>(button)].SetValue(value);
    // Relies on the four dpad buttons being the last ones before Count.
    if (button >= GamepadButton::DpadUp) UpdateDpad();
}

void Gamepad::UpdateDpad() {
    auto axis = [this](GamepadButton plus, GamepadButton minus) {
        return (button(plus).down ? 1.f : 0.f) - (button(minus).down ? 1.f : 0.f);
    };
    Vector2 v{axis(GamepadButton::DpadRight, GamepadButton::DpadLeft), axis(GamepadButton::DpadUp, GamepadButton::DpadDown)};
    // Opposite buttons cancel out, and right with up gives (0.71, 0.71), no longer than a single
    // direction.
    m_sticks[static_cast<size_t>(GamepadStick::Dpad)].value = v.normalized();
}

void Gamepad::SetConnected(bool connected) {
    if (!connected) Reset();
    m_connected = connected;
}

void Gamepad::Reset() {
    for (auto& b : m_buttons) b.SetValue(0.f);
    // Clears the dpad stick too, which the direct SetValue calls above do not update.
    for (auto& s : m_sticks) s.value = Vector2::zero();
}

std::optional<GamepadButton> Gamepad::FindButton(std::string_view name) {
    for (size_t i = 0; i < k_buttonCount; ++i)
        if (k_buttonNames[i] == name) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

std::optional<GamepadStick> Gamepad::FindStick(std::string_view name) {
    for (size_t i = 0; i < k_stickCount; ++i)
        if (k_stickNames[i] == name) return static_cast<GamepadStick>(i);
    return std::nullopt;
}

void Gamepad::EndPoll() {
    // Has to follow the sampling: a press released again between polls shows only in this flag.
    // Held buttons stay down.
    for (auto& b : m_buttons) b.pressedSincePoll = false;
}

}  // namespace engine
