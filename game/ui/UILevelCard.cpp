#include "game/ui/UILevelCard.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLoader.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/UIPulse.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace KESTRELBAY::StrideKit {

void UILevelCard::Start() {
    if (engine::Button* b = play.get()) b->onClick.AddListener(*this, [this] { Play(); });
}

void UILevelCard::SetLocked(bool value) {
    m_locked = value;
    if (engine::Button* b = play.get()) b->interactable = !value;
    if (engine::SceneObject* icon = lockIcon.get()) icon->SetActive(value);
}

void UILevelCard::Fill(const GameLevel* level) {
    if (!level) return;
    SetLocked(level->locked);
    m_scene = level->scene;
    if (engine::Text* t = title.get()) t->text = level->name;
    LevelNumber = level->LevelNumber;
    if (engine::Text* t = coins.get()) t->text = FormatNumber(level->coins, "000");
    if (engine::Image* i = image.get(); i && level->image) i->sprite = level->image;
    static const std::vector<bool> none;
    const std::vector<bool>& stars = level->stars ? *level->stars : none;
    for (std::size_t i = 0; i < starsImages.size(); ++i)
        if (engine::Image* star = starsImages[i].get()) star->sceneObject().SetActive(i < stars.size() && stars[i]);
}

void UILevelCard::Play() {
    Game* game = Game::instance();
    if (!game) return;
    // The mode's slot is loaded before any level is entered: a level played without it could only
    // save over a slot it never read.
    if (!game->hasLoadedSlot() || game->dataIndex() != static_cast<int>(game->CurrentMode)) {
        engine::Log::Error("Level card: the slot of " + ModeText(game->CurrentMode) + " is not loaded; choose the mode first");
        return;
    }
    game->CurrentLevelNumber = LevelNumber;
    if (GameLoader* loader = GameLoader::instance()) loader->Load(m_scene);
}

void UILevelCard::CurrentLevel(engine::Color selectedColor) {
    engine::Button* b = play.get();
    if (!b) return;
    if (engine::Image* i = b->GetComponent<engine::Image>()) i->color = selectedColor;
}

void UILevelCard::AnimateCurrentLevel() {
    engine::Button* b = play.get();
    if (!b) return;
    if (UIPulse* pulse = b->GetComponent<UIPulse>()) {
        pulse->SetEnabled(true);
        pulse->Play();
    }
}

void UILevelCard::Describe(engine::Schema<UILevelCard>& s) {
    s.Field("title", &UILevelCard::title);
    s.Field("LevelNumber", &UILevelCard::LevelNumber);
    s.Field("coins", &UILevelCard::coins);
    s.Field("image", &UILevelCard::image);
    s.Field("play", &UILevelCard::play);
    s.Field("starsImages", &UILevelCard::starsImages);
    s.Field("lockIcon", &UILevelCard::lockIcon);
    s.Operation("Play", &UILevelCard::Play);
}

}  // namespace KESTRELBAY::StrideKit
