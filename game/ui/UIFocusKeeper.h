#pragma once
// Keeps the keyboard or gamepad selection alive: when a click on empty space (or a panel closing)
// leaves nothing selected, the last selected element gets the selection back while it is active
// and interactable.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {
class EventSystem;
}

namespace KESTRELBAY::StrideKit {

class UIFocusKeeper : public engine::Component {
public:
    static void Describe(engine::Schema<UIFocusKeeper>& s);

protected:
    void Start() override;
    void Update() override;

    engine::Ref<engine::SceneObject> m_lastSelected;
    engine::Ref<engine::EventSystem> m_eventSystem;
};

}  // namespace KESTRELBAY::StrideKit
