#pragma once
// On-screen touch controls drawn over the game, usable by mouse or touch: a button held while a
// pointer presses it ({"type": "OnScreenButton", "control": "Jump"}, the name the touch bindings use)
// and a stick dragged from its centre ({"type": "OnScreenStick", "radius": 90}: the touch joystick,
// full deflection `radius` canvas units from the centre; its `knob` shows where). Each pointer drives the control it went down
// on until it lifts.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

#include <string>

namespace engine {

class OnScreenControl : public Component {
public:
    virtual void PointerDown(Vector2 screenPosition) = 0;
    virtual void PointerMove(Vector2 screenPosition) = 0;
    virtual void PointerUp() = 0;
    bool held() const { return m_held; }

protected:
    void OnDisable() override {
        if (m_held) PointerUp();
    }
    bool m_held = false;
};

class OnScreenButton : public OnScreenControl {
public:
    std::string control;

    static void Describe(Schema<OnScreenButton>& s);

    void PointerDown(Vector2) override;
    void PointerMove(Vector2) override {}
    void PointerUp() override;
};

class RectTransform;

class OnScreenStick : public OnScreenControl {
public:
    float radius = 90.f;
    Ref<RectTransform> knob;  // follows the deflection; optional

    static void Describe(Schema<OnScreenStick>& s);

    void PointerDown(Vector2 screenPosition) override;
    void PointerMove(Vector2 screenPosition) override;
    void PointerUp() override;
    Vector2 value() const { return m_value; }

private:
    Vector2 m_value;
};

}  // namespace engine
