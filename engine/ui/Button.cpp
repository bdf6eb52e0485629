#include "engine/ui/Button.h"

#include "engine/assets/Schema.h"

namespace engine {

void Button::Describe(Schema<Button>& s) {
    s.Field("interactable", &Button::interactable);
    s.Field("normalColor", &Button::normalColor);
    s.Field("pressedColor", &Button::pressedColor);
    s.Field("disabledColor", &Button::disabledColor);
    s.Event("onClick", &Button::onClick);
    s.Operation("Click", &Button::Click);
}

void Button::Click() {
    if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    return m_pressed ? pressedColor : normalColor;
}

}  // namespace engine
