#pragma once
// A clickable Image: a press and release over it (see UiInput) raises onClick while interactable.
// It tints the Image on its object: pressedColor while held, disabledColor when not interactable.
// Keyboard and gamepad players reach it through the EventSystem: "navigation" Automatic picks the
// nearest button in the direction pressed, Explicit follows selectOnUp/Down/Left/Right, None keeps the
// button to pointers alone. A "cancel" button is what the Cancel action (Escape, the east button)
// presses on its screen.
//
//   {"type": "Button", "interactable": true, "onClick": [{"target": "#menu", "operation": "Open"}],
//    "navigation": "Automatic", "cancel": false}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Color.h"

namespace engine {

class Image;

enum class Navigation { Automatic, Explicit, None };

template <>
struct EnumTraits<Navigation> {
    static const std::vector<std::pair<const char*, Navigation>>& entries();
};

class Button : public Component {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Event<> onClick;
    Navigation navigation = Navigation::Automatic;
    Ref<Button> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;  // Explicit navigation
    bool cancel = false;

    static void Describe(Schema<Button>& s);

    // Raises onClick when interactable and enabled; what a completed press does.
    void Click();
    bool pressed() const { return m_pressed; }
    // The colour the renderer multiplies the Image's colour by.
    Color tint() const;
    // Interactable, enabled, on an active object and not behind a group that turns interaction off.
    bool IsInteractable() const;
    // Can hold the keyboard and gamepad selection.
    bool IsNavigable() const { return navigation != Navigation::None && IsInteractable(); }

private:
    friend class UiInput;
    bool m_pressed = false;
};

}  // namespace engine
