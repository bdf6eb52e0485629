#pragma once
// A named action of an input-action asset: a two-axis value or a button, fed by its bindings.
// Readings are taken once per frame, in the runtime's poll-input phase, so every reader in a frame
// sees the same values and edges.

#include "engine/input/InputControl.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class InputSystem;

enum class InputActionKind : uint8_t { Value2D, Button };

// One binding, as read from an input-action asset.
struct InputBinding {
    enum class Source : uint8_t {
        Key, KeyComposite, MouseButton, MouseDelta, MouseScroll, GamepadButton, GamepadStick, TouchButton, TouchJoystick
    };
    Source source = Source::Key;
    uint8_t control = 0;                             // a Key, MouseButton, GamepadButton or GamepadStick
    std::array<int16_t, 4> parts{-1, -1, -1, -1};    // composite keys up, down, left, right; -1 for none
    std::array<int16_t, 2> modifiers{-1, -1};        // composite: while one is held the value is scaled
    float modifierScale = 1.f;
    std::string touchButton;
    float deadZone = -1.f;                           // sticks; below 0 takes the asset's
};

class InputAction {
public:
    InputAction(std::string name, InputActionKind kind, std::vector<InputBinding> bindings);

    const std::string& name() const { return m_name; }
    InputActionKind kind() const { return m_kind; }
    const std::vector<InputBinding>& bindings() const { return m_bindings; }
    // New bindings take effect at the next poll; what the action holds is let go first.
    void SetBindings(std::vector<InputBinding> bindings);

    // Two-axis actions: the strongest binding's value. Buttons read (value, 0).
    Vector2 ReadVector2() const { return m_kind == InputActionKind::Value2D ? m_vector : Vector2{m_value, 0.f}; }
    // Buttons: 0..1 (analog triggers in between). Two-axis actions: the length of the value.
    float ReadFloat() const { return m_value; }
    // Held: a button down, or a two-axis value of length 0.5 or more.
    bool IsPressed() const { return m_held; }
    // A press and a release inside one frame show both.
    bool WasPressedThisFrame() const { return m_pressed; }
    bool WasReleasedThisFrame() const { return m_released; }
    // The control driving the action this frame; null while it is idle.
    const InputControl* activeControl() const { return m_active; }

    // What one poll finds, before edges.
    struct Reading {
        Vector2 vector;
        float value = 0.f;
        bool down = false;
        bool tapped = false;  // went down and up again since the last poll
        const InputControl* control = nullptr;
    };
    Reading Sample(const InputSystem& system, float deadZone) const;
    void Apply(const Reading& r);
    // Taking up what is held already, without edges (an enable while a key is down is no press).
    void Prime(const Reading& r);
    void Clear();

private:
    std::string m_name;
    InputActionKind m_kind;
    std::vector<InputBinding> m_bindings;
    Vector2 m_vector;
    float m_value = 0.f;
    bool m_held = false, m_pressed = false, m_released = false, m_prevHeld = false;
    const InputControl* m_active = nullptr;
};

}  // namespace engine
