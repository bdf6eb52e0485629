/*
 * Collects movement between polls in pending sums that BeginPoll turns into the frame's readings,
 * while button state changes at once and only its tap mark waits for EndPoll.
 */
#include "engine/input/Mouse.h"

namespace engine {

namespace {
// Same order as MouseButton, since the index is cast to it.
constexpr std::array<std::string_view, Mouse::k_buttonCount> k_buttonNames = {
    "leftButton", "rightButton", "middleButton", "backButton", "forwardButton"};
}  // namespace

Mouse::Mouse() {
    m_delta.name = "delta";
    m_scroll.name = "scroll";
    m_delta.deviceName = m_scroll.deviceName = "Mouse";
    for (size_t i = 0; i < k_buttonCount; ++i) {
        m_buttons[i].name = std::string(k_buttonNames[i]);
        m_buttons[i].deviceName = "Mouse";
    }
}

void Mouse::ReleaseButtons() {
    for (auto& b : m_buttons) b.Set(false);
}

std::optional<MouseButton> Mouse::FindButton(std::string_view name) {
    for (size_t i = 0; i < k_buttonCount; ++i)
        if (k_buttonNames[i] == name) return static_cast<MouseButton>(i);
    return std::nullopt;
}

void Mouse::BeginPoll() {
    m_delta.value = m_pendingDelta;
    m_scroll.value = m_pendingScroll;
    // Cleared so movement counts once: 3 then 4 pixels read 7, the next idle poll 0.
    m_pendingDelta = m_pendingScroll = Vector2::zero();
}

void Mouse::EndPoll() {
    for (auto& b : m_buttons) b.pressedSincePoll = false;
}

}  // namespace engine
