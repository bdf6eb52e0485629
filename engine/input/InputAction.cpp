#include "engine/input/InputAction.h"

#include "engine/input/DeadZone.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"

namespace engine {

namespace {

// Keys give unit axes; a diagonal is normalised so that it is no faster than a straight line. A held
// modifier key scales the value (keyboards have no half deflection of their own).
Vector2 CompositeValue(const Keyboard& kb, const InputBinding& b, const InputControl*& control) {
    auto down = [&](int part) { return b.parts[part] >= 0 && kb.IsDown(static_cast<Key>(b.parts[part])); };
    const bool up = down(0), dn = down(1), left = down(2), right = down(3);
    Vector2 v{(right ? 1.f : 0.f) - (left ? 1.f : 0.f), (up ? 1.f : 0.f) - (dn ? 1.f : 0.f)};
    control = nullptr;
    int driver = v.x > 0 ? 3 : v.x < 0 ? 2 : v.y > 0 ? 0 : v.y < 0 ? 1 : -1;
    if (driver >= 0) control = &kb.control(static_cast<Key>(b.parts[driver]));
    for (int16_t m : b.modifiers)
        if (m >= 0 && kb.IsDown(static_cast<Key>(m))) return v.normalized() * b.modifierScale;
    return v.normalized();
}

void Offer(Vector2 v, const InputControl* control, InputAction::Reading& r, float& bestSq) {
    const float sq = v.sqrMagnitude();
    if (sq > bestSq) {
        bestSq = sq;
        r.vector = v;
        r.control = control;
    }
}

void Offer(const ButtonControl* c, InputAction::Reading& r) {
    if (!c) return;
    if (c->value > r.value) r.value = c->value;
    // The first held control drives the action; a tap only when nothing is held.
    if (c->down && !r.down) { r.down = true; r.control = c; }
    // Only a press that is over again counts as a tap: a control still down is simply held.
    if (c->pressedSincePoll && !c->down) {
        if (!r.tapped && !r.down) r.control = c;
        r.tapped = true;
    }
}

}  // namespace

InputAction::InputAction(std::string name, InputActionKind kind, std::vector<InputBinding> bindings)
    : m_name(std::move(name)), m_kind(kind), m_bindings(std::move(bindings)) {}

InputAction::Reading InputAction::Sample(const InputSystem& sys, float deadZone) const {
    Reading r;
    if (const Replay* replay = sys.replay()) {
        replay->Read(m_name, m_kind, r);
        return r;
    }
    using S = InputBinding::Source;
    if (m_kind == InputActionKind::Value2D) {
        float bestSq = 0.f;
        for (const InputBinding& b : m_bindings) {
            const float dz = b.deadZone >= 0.f ? b.deadZone : deadZone;
            switch (b.source) {
                case S::KeyComposite: {
                    const InputControl* c = nullptr;
                    Vector2 v = CompositeValue(sys.keyboard(), b, c);
                    Offer(v, c, r, bestSq);
                    break;
                }
                case S::MouseDelta: Offer(sys.mouse().delta().value, &sys.mouse().delta(), r, bestSq); break;
                case S::MouseScroll: Offer(sys.mouse().scroll().value, &sys.mouse().scroll(), r, bestSq); break;
                case S::GamepadStick:
                    for (int i = 0; i < InputSystem::k_maxGamepads; ++i) {
                        const StickControl& s = sys.gamepad(i).stick(static_cast<GamepadStick>(b.control));
                        // The dpad is digital: a dead zone has nothing to remove there.
                        Vector2 v = b.control == static_cast<uint8_t>(GamepadStick::Dpad) ? s.value : RadialDeadZone(s.value, dz);
                        Offer(v, &s, r, bestSq);
                    }
                    break;
                case S::TouchJoystick: {
                    const StickControl& s = sys.touch().joystick();
                    Offer(b.deadZone > 0.f ? RadialDeadZone(s.value, b.deadZone) : s.value, &s, r, bestSq);
                    break;
                }
                default: break;
            }
        }
        r.value = r.vector.magnitude();
        r.down = r.value >= k_inputPressPoint;
        return r;
    }
    for (const InputBinding& b : m_bindings) {
        switch (b.source) {
            case S::Key: Offer(&sys.keyboard().control(static_cast<Key>(b.control)), r); break;
            case S::MouseButton: Offer(&sys.mouse().button(static_cast<MouseButton>(b.control)), r); break;
            case S::GamepadButton:
                for (int i = 0; i < InputSystem::k_maxGamepads; ++i)
                    Offer(&sys.gamepad(i).button(static_cast<GamepadButton>(b.control)), r);
                break;
            case S::TouchButton: Offer(sys.touch().FindButton(b.touchButton), r); break;
            default: break;
        }
    }
    return r;
}

void InputAction::Apply(const Reading& r) {
    m_vector = r.vector;
    m_value = r.value;
    m_held = r.down;
    // A tap that ended released is a press of its own, even right after a hold.
    m_pressed = (!m_prevHeld && (r.down || r.tapped)) || (r.tapped && !r.down);
    m_released = !r.down && (m_prevHeld || r.tapped);
    m_active = r.control;
    m_prevHeld = r.down;
}

void InputAction::Prime(const Reading& r) {
    Clear();
    m_prevHeld = r.down;
}

void InputAction::Clear() {
    m_vector = Vector2::zero();
    m_value = 0.f;
    m_held = m_pressed = m_released = m_prevHeld = false;
    m_active = nullptr;
}

void InputAction::SetBindings(std::vector<InputBinding> bindings) {
    Clear();
    m_bindings = std::move(bindings);
}

}  // namespace engine
