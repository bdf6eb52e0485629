/*
 * Switches between two scene objects, turning one off before the other on; a Ref left unset is
 * passed over.
 */
#include "game/ui/UIMenuScreens.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"

#include "engine/ui/Text.h"

namespace KESTRELBAY::StrideKit {

void UIMenuScreens::Start() {
    Game* game = Game::instance();
    if (game && game->hasLoadedSlot()) ShowLevels();
    else ShowModes();
}

void UIMenuScreens::ShowModes() {
    if (engine::SceneObject* o = levelScreen.get()) o->SetActive(false);
    if (engine::SceneObject* o = modeScreen.get()) o->SetActive(true);
}

// CurrentMode has to be set before this call: the title is made from it, and a UILevelList enabled
// along with the screen builds its cards from Game's current levels.
void UIMenuScreens::ShowLevels() {
    Game* game = Game::instance();
    // The title is set before the screen is turned on, so the screen never appears with the
    // previous mode's name.
    if (engine::Text* t = levelScreenTitle.get(); t && game)
        t->text = (game->CurrentMode == STARTER ? std::string("LEARN") : ModeText(game->CurrentMode)) + "  LEVELS";
    if (engine::SceneObject* o = modeScreen.get()) o->SetActive(false);
    if (engine::SceneObject* o = levelScreen.get()) o->SetActive(true);
}

void UIMenuScreens::Describe(engine::Schema<UIMenuScreens>& s) {
    s.Field("modeScreen", &UIMenuScreens::modeScreen);
    s.Field("levelScreen", &UIMenuScreens::levelScreen);
    s.Field("levelScreenTitle", &UIMenuScreens::levelScreenTitle);
    s.Operation("ShowModes", &UIMenuScreens::ShowModes);
    s.Operation("ShowLevels", &UIMenuScreens::ShowLevels);
}

}  // namespace KESTRELBAY::StrideKit
