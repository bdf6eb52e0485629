/*
 * Binds the button's data to the schema and decides whether a click counts and which tint shows.
 * Click, which scenes can also call as an operation, passes through IsInteractable, so a disabled
 * button or a blocking group silently swallows it.
 */
#include "engine/ui/Button.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

const std::vector<std::pair<const char*, Navigation>>& EnumTraits<Navigation>::entries() {
    static const std::vector<std::pair<const char*, Navigation>> k{
        {"Automatic", Navigation::Automatic}, {"Explicit", Navigation::Explicit}, {"None", Navigation::None}};
    return k;
}

void Button::Describe(Schema<Button>& s) {
    s.Field("interactable", &Button::interactable);
    s.Field("normalColor", &Button::normalColor);
    s.Field("pressedColor", &Button::pressedColor);
    s.Field("disabledColor", &Button::disabledColor);
    s.Event("onClick", &Button::onClick);
    s.Field("navigation", &Button::navigation);
    s.Field("selectOnUp", &Button::selectOnUp);
    s.Field("selectOnDown", &Button::selectOnDown);
    s.Field("selectOnLeft", &Button::selectOnLeft);
    s.Field("selectOnRight", &Button::selectOnRight);
    s.Field("cancel", &Button::cancel);
    s.Operation("Click", &Button::Click);
}

void Button::Click() {
    if (IsInteractable()) onClick.Invoke();
}

bool Button::IsInteractable() const {
    // The button's own flag is not enough: an enabled group on this object or on an ancestor can
    // veto the click.
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(sceneObject());
}

Color Button::tint() const {
    // Tested first, so a button switched off while held shows disabledColor and not pressedColor.
    if (!interactable) return disabledColor;
    return m_pressed ? pressedColor : normalColor;
}

}  // namespace engine
