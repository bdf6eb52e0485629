#pragma once
// On-screen controls, set by the UI: one joystick ("joystick", two-axis, +y up) and buttons known by
// the names the UI gives them (bindings name them too: {"touch": "Jump"}).

#include "engine/input/InputControl.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class TouchControls {
public:
    TouchControls();

    // Clamped to length 1, the edge of the on-screen pad.
    void SetJoystick(Vector2 value);
    // A name seen for the first time makes its button (once); later calls only change its state.
    void SetButton(std::string_view name, bool down);
    void ReleaseAll();

    const StickControl& joystick() const { return m_joystick; }
    const ButtonControl* FindButton(std::string_view name) const;

    void EndPoll();

private:
    StickControl m_joystick;
    // Boxed, so that an action's active control stays valid when buttons are added.
    std::vector<std::unique_ptr<ButtonControl>> m_buttons;
};

}  // namespace engine
