/*
 * Turns pointer events on the drawn controls into touch input: a button sets its named control, a
 * stick sets the joystick. m_held spans press to release, and the base class's OnDisable uses it
 * to release a control disabled while pressed.
 */
#include "engine/ui/OnScreenControl.h"

#include "engine/assets/Schema.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void OnScreenButton::Describe(Schema<OnScreenButton>& s) { s.Field("control", &OnScreenButton::control); }

void OnScreenButton::PointerDown(Vector2) {
    m_held = true;
    InputSystem::Get().touch().SetButton(control, true);
}

void OnScreenButton::PointerUp() {
    m_held = false;
    // Release can also come from OnDisable, so it copes with there being no input system.
    if (InputSystem* input = InputSystem::TryGet()) input->touch().SetButton(control, false);
}

void OnScreenStick::Describe(Schema<OnScreenStick>& s) {
    s.Field("radius", &OnScreenStick::radius);
    s.Field("knob", &OnScreenStick::knob);
}

void OnScreenStick::PointerDown(Vector2 p) {
    m_held = true;
    PointerMove(p);
}

void OnScreenStick::PointerMove(Vector2 p) {
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Rect r = rt->screenRect();
    const Canvas* canvas = rt->rootCanvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.f;
    // At least one pixel, so a zero radius cannot divide by zero. Radius 90 at scale 2 reaches 180
    // pixels; a pointer 90 to the right gives 0.5.
    const float reach = radius * scale > 1.f ? radius * scale : 1.f;
    m_value = Vector2::ClampMagnitude((p - r.center()) / reach, 1.f);
    InputSystem::Get().touch().SetJoystick(m_value);
    // The knob moves in canvas units, hence the unscaled radius.
    if (RectTransform* k = knob.get()) k->anchoredPosition = m_value * radius;
}

void OnScreenStick::PointerUp() {
    m_held = false;
    m_value = Vector2::zero();
    if (RectTransform* k = knob.get()) k->anchoredPosition = Vector2::zero();
    if (InputSystem* input = InputSystem::TryGet()) input->touch().SetJoystick(Vector2::zero());
}

}  // namespace engine
