/*
 * Keeps on-screen input in the same control types that other devices use. The UI pushes state in
 * through the setters and readers fetch it by reference or name; a button does not exist until its
 * first SetButton, so FindButton returns nullptr before that.
 */
#include "engine/input/TouchControls.h"

namespace engine {

TouchControls::TouchControls() {
    m_joystick.name = "joystick";
    m_joystick.deviceName = "Touch";
}

void TouchControls::SetJoystick(Vector2 value) { m_joystick.value = Vector2::ClampMagnitude(value, 1.f); }

void TouchControls::SetButton(std::string_view name, bool down) {
    for (auto& b : m_buttons)
        if (b->name == name) { b->Set(down); return; }
    auto b = std::make_unique<ButtonControl>();
    b->name = std::string(name);
    b->deviceName = "Touch";
    b->Set(down);
    m_buttons.push_back(std::move(b));
}

void TouchControls::ReleaseAll() {
    m_joystick.value = Vector2::zero();
    for (auto& b : m_buttons) b->Set(false);
}

const ButtonControl* TouchControls::FindButton(std::string_view name) const {
    for (auto& b : m_buttons)
        if (b->name == name) return b.get();
    return nullptr;
}

// Clears only the press mark; a button that is held stays held.
void TouchControls::EndPoll() {
    for (auto& b : m_buttons) b->pressedSincePoll = false;
}

}  // namespace engine
