#pragma once
// The menu scene's two screens: the mode screen, and the level screen of the mode entered. The menu
// opens on the level screen when a mode's slot is loaded already (coming back from a level), and on
// the mode screen otherwise.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {
class Text;
}

namespace KESTRELBAY::StrideKit {

class UIMenuScreens : public engine::Component {
public:
    engine::Ref<engine::SceneObject> modeScreen;
    engine::Ref<engine::SceneObject> levelScreen;
    engine::Ref<engine::Text> levelScreenTitle;

    static void Describe(engine::Schema<UIMenuScreens>& s);

    void ShowModes();
    void ShowLevels();

protected:
    void Start() override;
};

}  // namespace KESTRELBAY::StrideKit
