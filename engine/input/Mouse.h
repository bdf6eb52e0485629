#pragma once
// The mouse: movement and scroll summed over a frame, and its buttons.
// Controls: "delta" and "scroll" (two-axis, +y up), "leftButton", "rightButton", "middleButton",
// "backButton", "forwardButton".

#include "engine/input/InputControl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class MouseButton : uint8_t { Left, Right, Middle, Back, Forward, Count };

class Mouse {
public:
    static constexpr size_t k_buttonCount = static_cast<size_t>(MouseButton::Count);

    Mouse();

    // Movement in pixels with +y up; what arrives between two polls is that frame's delta.
    void AddDelta(Vector2 pixels) { m_pendingDelta += pixels; }
    void AddScroll(Vector2 steps) { m_pendingScroll += steps; }
    void SetButton(MouseButton button, bool down) { m_buttons[Index(button)].Set(down); }
    void ReleaseButtons();

    const StickControl& delta() const { return m_delta; }
    const StickControl& scroll() const { return m_scroll; }
    const ButtonControl& button(MouseButton b) const { return m_buttons[Index(b)]; }

    static std::optional<MouseButton> FindButton(std::string_view name);

    // The input system's poll: BeginPoll publishes the frame's movement, EndPoll forgets taps.
    void BeginPoll();
    void EndPoll();

private:
    static size_t Index(MouseButton b) { return static_cast<size_t>(b); }
    StickControl m_delta, m_scroll;
    Vector2 m_pendingDelta, m_pendingScroll;
    std::array<ButtonControl, k_buttonCount> m_buttons;
};

}  // namespace engine
