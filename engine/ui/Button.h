#pragma once
// A clickable Image: a press and release over it (see UiInput) raises onClick while interactable.
// It tints the Image on its object: pressedColor while held, disabledColor when not interactable.
//
//   {"type": "Button", "interactable": true, "onClick": [{"target": "#menu", "operation": "Open"}]}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {

class Image;

class Button : public Component {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Event<> onClick;

    static void Describe(Schema<Button>& s);

    // Raises onClick when interactable and enabled; what a completed press does.
    void Click();
    bool pressed() const { return m_pressed; }
    // The colour the renderer multiplies the Image's colour by.
    Color tint() const;

private:
    friend class UiInput;
    bool m_pressed = false;
};

}  // namespace engine
