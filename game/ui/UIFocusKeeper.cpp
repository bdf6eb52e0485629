/*
 * Looks each frame at the event system on its own object, storing whatever is selected; when
 * nothing is, the stored element is selected again if it is active and has an interactable button.
 */
#include "game/ui/UIFocusKeeper.h"

#include "engine/assets/Schema.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace KESTRELBAY::StrideKit {

void UIFocusKeeper::Start() { m_eventSystem.Reset(GetComponent<engine::EventSystem>()); }

void UIFocusKeeper::Update() {
    engine::EventSystem* events = m_eventSystem.get();
    if (!events) return;
    if (engine::SceneObject* selected = events->currentSelectedGameObject()) {
        m_lastSelected.Reset(selected);
        return;
    }
    engine::SceneObject* last = m_lastSelected.get();
    if (!last || !last->activeInHierarchy()) return;
    engine::Button* button = last->GetComponent<engine::Button>();
    // An element without a Button is not selected again.
    if (button && button->IsInteractable()) events->SetSelectedGameObject(last);
}

void UIFocusKeeper::Describe(engine::Schema<UIFocusKeeper>&) {}

}  // namespace KESTRELBAY::StrideKit
