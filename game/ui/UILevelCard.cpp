/*
 * Shows one level and starts it in one of three ways. Fill copies the level's data into the card
 * and looks up its best run. Play, Race and Watch set which kind of ghost run comes next in
 * GhostRace, then share Enter, which puts the level number into Game and asks the loader for the
 * scene. The lock has to be set before ShowBest, which takes a locked level to have no best.
 */
#include "game/ui/UILevelCard.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/GameLoader.h"
#include "game/ghost/GhostLibrary.h"
#include "game/ghost/GhostRace.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/UIPulse.h"

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>

namespace KESTRELBAY::StrideKit {

void UILevelCard::Start() {
    // The lambda calls the virtual Play through this, so a derived card's override runs on a
    // click.
    if (engine::Button* b = play.get()) b->onClick.AddListener(*this, [this] { Play(); });
    if (engine::Button* b = race.get()) b->onClick.AddListener(*this, [this] { Race(); });
    if (engine::Button* b = watch.get()) b->onClick.AddListener(*this, [this] { Watch(); });
}

std::string UILevelCard::BestText(float seconds, bool assisted) {
    // Rounding to whole hundredths comes before the split, so a carry reaches the minutes: 59.996
    // s becomes 6000 hundredths and reads "BEST 1:00.00". 62.5 s gives 6250: 1 minute, 62 % 60 = 2
    // seconds and 50 hundredths.
    const long hundredths = std::lround(static_cast<double>(seconds) * 100.0);
    const long minutes = hundredths / 6000;
    char text[48];
    if (minutes > 0)
        std::snprintf(text, sizeof text, "BEST %ld:%02ld.%02ld", minutes, hundredths / 100 % 60, hundredths % 100);
    else
        std::snprintf(text, sizeof text, "BEST %ld.%02ld", hundredths / 100, hundredths % 100);
    return std::string(text) + (assisted ? " ASSIST" : "");
}

void UILevelCard::ShowBest(Modes mode, int level) {
    // A locked level skips the lookup. The result also sets m_hasBest, which Race and Watch test
    // before they do anything.
    const std::optional<GhostLibrary::Best> best = m_locked ? std::nullopt : GhostLibrary::BestTime(mode, level);
    m_hasBest = best.has_value();
    if (engine::Text* t = bestTime.get()) {
        t->text = best ? BestText(best->time, best->assisted) : std::string();
        t->sceneObject().SetActive(m_hasBest);
    }
    // Hidden rather than greyed out: gamepad navigation then passes straight from card to card.
    if (engine::Button* b = race.get()) b->sceneObject().SetActive(m_hasBest);
    if (engine::Button* b = watch.get()) b->sceneObject().SetActive(m_hasBest);
}

void UILevelCard::SetLocked(bool value) {
    m_locked = value;
    if (engine::Button* b = play.get()) b->interactable = !value;
    if (engine::SceneObject* icon = lockIcon.get()) icon->SetActive(value);
}

void UILevelCard::Fill(const GameLevel* level) {
    // A null level leaves the card as it was.
    if (!level) return;
    // Comes first because ShowBest, at the end, reads m_locked.
    SetLocked(level->locked);
    m_scene = level->scene;
    if (engine::Text* t = title.get()) t->text = level->name;
    LevelNumber = level->LevelNumber;
    if (engine::Text* t = coins.get()) t->text = FormatNumber(level->coins, "000");
    // The picture shows in its own colours; without one the card keeps its authored plain colour.
    if (engine::Image* i = image.get(); i && level->image) {
        i->sprite = level->image;
        i->color = engine::Color{1, 1, 1, 1};
    }
    static const std::vector<bool> none;
    const std::vector<bool>& stars = level->stars ? *level->stars : none;
    // Images past the end of the star list are turned off too: with stars {true, false} and three
    // images, only the first shows. A level without a list shows none.
    for (std::size_t i = 0; i < starsImages.size(); ++i)
        if (engine::Image* star = starsImages[i].get()) star->sceneObject().SetActive(i < stars.size() && stars[i]);
    if (const Game* game = Game::instance()) ShowBest(game->CurrentMode, level->LevelNumber);
}

void UILevelCard::Play() {
    // A plain play races the best run (if any) as every level does; only the watch button watches.
    if (GhostRace::nextKind() == GhostRace::Kind::Watch) GhostRace::SetNextKind(GhostRace::Kind::Race);
    Enter();
}

void UILevelCard::Race() {
    // Race and Watch are also registered as operations, so they can be called while their buttons
    // are hidden. m_locked is tested as well because SetLocked, called after Fill, leaves
    // m_hasBest as it was.
    if (!m_hasBest || m_locked) return;
    // This level's own best, even when the command line brought another ghost.
    GhostRace::SetGhost(nullptr);
    GhostRace::SetNextKind(GhostRace::Kind::Race);
    Enter();
}

void UILevelCard::Watch() {
    if (!m_hasBest || m_locked) return;
    GhostRace::SetGhost(nullptr);
    GhostRace::SetNextKind(GhostRace::Kind::Watch);
    Enter();
}

void UILevelCard::Enter() {
    Game* game = Game::instance();
    if (!game) return;
    // The mode's slot is loaded before any level is entered: a level played without it could only
    // save over a slot it never read.
    if (!game->hasLoadedSlot() || game->dataIndex() != static_cast<int>(game->CurrentMode)) {
        engine::Log::Error("Level card: the slot of " + ModeText(game->CurrentMode) + " is not loaded; choose the mode first");
        return;
    }
    // Written before the load is asked for, so the number is already in Game when the new scene
    // starts.
    game->CurrentLevelNumber = LevelNumber;
    if (GameLoader* loader = GameLoader::instance()) loader->Load(m_scene);
}

void UILevelCard::CurrentLevel(engine::Color selectedColor) {
    engine::Button* b = play.get();
    if (!b) return;
    // Tints the image on the play button's own object, not the level picture.
    if (engine::Image* i = b->GetComponent<engine::Image>()) i->color = selectedColor;
}

void UILevelCard::AnimateCurrentLevel() {
    engine::Button* b = play.get();
    if (!b) return;
    if (UIPulse* pulse = b->GetComponent<UIPulse>()) {
        // The pulse moves only in its LateUpdate, so it is enabled before being restarted.
        pulse->SetEnabled(true);
        pulse->Play();
    }
}

// m_locked, m_hasBest and m_scene are not registered; Fill sets them from the level.
void UILevelCard::Describe(engine::Schema<UILevelCard>& s) {
    s.Field("title", &UILevelCard::title);
    s.Field("LevelNumber", &UILevelCard::LevelNumber);
    s.Field("coins", &UILevelCard::coins);
    s.Field("image", &UILevelCard::image);
    s.Field("play", &UILevelCard::play);
    s.Field("starsImages", &UILevelCard::starsImages);
    s.Field("lockIcon", &UILevelCard::lockIcon);
    s.Field("bestTime", &UILevelCard::bestTime);
    s.Field("race", &UILevelCard::race);
    s.Field("watch", &UILevelCard::watch);
    s.Operation("Play", &UILevelCard::Play);
    s.Operation("Race", &UILevelCard::Race);
    s.Operation("Watch", &UILevelCard::Watch);
}

}  // namespace KESTRELBAY::StrideKit
