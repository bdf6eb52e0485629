// What a player sees of the ghosts and assists: the level screen's best times and its race and watch
// buttons, the HUD's time against the ghost after a checkpoint, the watching controls, and the
// settings' assist page, each worked as its buttons would.

#include "GhostTestSupport.h"

#include "game/flow/LevelFinisher.h"
#include "game/ghost/GhostFile.h"
#include "game/ghost/GhostLibrary.h"
#include "game/ghost/GhostRecorder.h"
#include "game/objects/Checkpoint.h"
#include "game/ui/HUD.h"
#include "game/ui/UILevelCard.h"
#include "game/ui/UILevelList.h"
#include "game/ui/UISaveCard.h"
#include "game/ui/UISettings.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <cstdio>
#include <set>

namespace {

using namespace KESTRELBAY::StrideKit;
using ghost_test::GhostLevelScene;

TEST(GhostTexts, DifferencesAndBestTimesReadAsThePlayerExpects) {
    // Rounded to hundredths before the sign is chosen: -0.004 becomes zero and reads +0.00, never
    // -0.00, while -0.006 reads -0.01. Differences are not split into minutes, so 61.5 stays
    // +61.50.
    const std::pair<float, const char*> deltas[] = {
        {-1.234f, "-1.23"}, {0.449f, "+0.45"}, {0.004f, "+0.00"}, {-0.004f, "+0.00"}, {-0.006f, "-0.01"}, {61.5f, "+61.50"}};
    for (auto [seconds, text] : deltas) EXPECT_EQ(GhostRace::FormatDelta(seconds), text) << seconds;
    struct Best {
        float seconds;
        bool assisted;
        const char* text;
    };
    // Minutes appear from 60 seconds on, with the seconds padded to two digits. Rounding comes
    // before the split: 59.999 is 60.00 to the hundredth and so reads 1:00.00.
    const Best bests[] = {{5.824f, false, "BEST 5.82"}, {62.5f, false, "BEST 1:02.50"}, {59.999f, false, "BEST 1:00.00"},
                          {600.f, false, "BEST 10:00.00"}, {7.f, true, "BEST 7.00 ASSIST"}};
    for (const Best& b : bests) EXPECT_EQ(UILevelCard::BestText(b.seconds, b.assisted), b.text) << b.seconds;
}

// Lets a test work the screens by object name: Named finds an object, Press fires its button, and
// TextOf reads its label. PassCheckpoint plays a level as far as the moment at which the HUD shows
// a difference.
class GhostScreens : public GhostLevelScene {
protected:
    // Inactive ones too: the panels wait hidden.
    engine::SceneObject* Named(const char* name) const {
        // Objects waiting to be destroyed can still be in the list, so they are passed over;
        // otherwise an old object could hide a living one of the same name.
        for (auto& o : rt->activeScene().objects())
            if (o->name() == name && !o->destroyQueued()) return o.get();
        return nullptr;
    }
    // Fires onClick directly, so neither the selection nor the object's visibility matters. A
    // failed ASSERT leaves only this function, and the calling test goes on.
    void Press(const char* name) {
        engine::SceneObject* o = Named(name);
        ASSERT_NE(o, nullptr) << name;
        engine::Button* b = o->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << name;
        b->onClick.Invoke();
    }
    std::string TextOf(const char* name) const {
        engine::SceneObject* o = Named(name);
        // A missing object or text gives a marker that no label is expected to match, so the
        // comparison fails with something readable instead of a null pointer being followed.
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // ADVANCE level 0 (it has one checkpoint) with the checkpoint passed after `checkpointFrame` frames.
    HUD* PassCheckpoint(int checkpointFrame) {
        Load(ADVANCE, 0);
        Frames(1);
        std::vector<Checkpoint*> checkpoints;
        GhostRecorder::FindCheckpoints(checkpoints);
        // ASSERT works only in functions that return void, so the failure is added by hand and
        // null is returned. Callers must check for it.
        if (checkpoints.size() != 1u) {
            ADD_FAILURE() << "ADVANCE level 0 has " << checkpoints.size() << " checkpoints";
            return nullptr;
        }
        Frames(checkpointFrame - 1);
        checkpoints[0]->Activate(*player);
        // Seven frames are about 0.117 s, just over the tenth of a second between two readings.
        Frames(7);  // the HUD reads the race ten times a second
        return rt->FindFirstObjectOfType<HUD>();
    }
};

// The first run has nothing to race and is finished only to leave a ghost with its checkpoint at
// frame 60. The later runs are measured against it.
TEST_F(GhostScreens, TheHudShowsTheTimeAheadOrBehindForAFewSecondsAfterACheckpoint) {
    HUD* hud = PassCheckpoint(60);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->ghostDelta.get(), nullptr) << "the shipped HUD has its ghost difference";
    EXPECT_FALSE(hud->ghostDelta->sceneObject().activeSelf()) << "nothing to race against the first time";
    Frames(60);
    LevelFinisher::instance()->Finish();
    ASSERT_TRUE(GhostLibrary::LoadBest(ADVANCE, 0));

    struct Case {
        const char* name;
        int checkpointFrame;
        const char* text;
        engine::Color color;
    };
    // Frame 90 is 30 frames after the ghost's 60, so +0.50; frame 30 is as far ahead, so -0.50.
    // The colours are copied here because the HUD they come from is replaced when the level is
    // loaded again.
    const Case cases[] = {{"behind", 90, "+0.50", hud->behindColor}, {"ahead", 30, "-0.50", hud->aheadColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the level anew, so the HUD and its text have to be fetched again. The run is not
        // finished, and so the ghost stays the same for the next case.
        hud = PassCheckpoint(c.checkpointFrame);
        ASSERT_NE(hud, nullptr);
        engine::Text* delta = hud->ghostDelta.get();
        ASSERT_NE(delta, nullptr);
        EXPECT_TRUE(delta->sceneObject().activeSelf());
        EXPECT_EQ(delta->text, c.text);
        EXPECT_EQ(delta->color, c.color);
        // Seconds into frames, with two to spare: a display time of 3 seconds would mean 182
        // frames.
        Frames(static_cast<int>(hud->ghostDeltaSeconds * 60) + 2);
        EXPECT_FALSE(delta->sceneObject().activeSelf()) << "gone a few seconds later";
    }
}

TEST_F(GhostScreens, WatchingShowsItsControlsSelectedForTheGamepadAndTheyWorkTheGhost) {
    GhostRecording best = ghost_test::MakeRecording(600);
    // Filed under level 0, so the recording must say level 0 to be accepted.
    best.level = 0;
    ASSERT_TRUE(GhostFile::Write(GhostLibrary::PathOf(TUTORIAL, 0), best));

    // Racing, the controls stay away and no button takes the selection from the jump.
    Load(TUTORIAL, 0);
    Frames(2);
    ASSERT_TRUE(GhostRace::instance() && GhostRace::instance()->ghost());
    ASSERT_NE(Named("ghost_watch"), nullptr);
    EXPECT_FALSE(Named("ghost_watch")->activeSelf());
    std::vector<engine::Button*> buttons;
    engine::EventSystem::Selectables(buttons);
    EXPECT_TRUE(buttons.empty());

    // Chosen before the level is loaded, like any kind of race; the load above ran without it and
    // was a plain race.
    GhostRace::SetNextKind(GhostRace::Kind::Watch);
    Load(TUTORIAL, 0);
    Frames(2);
    GhostPlayer* ghost = GhostRace::instance()->ghost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(Named("ghost_watch")->activeSelf());
    engine::EventSystem* events = engine::EventSystem::current();
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->selected(), nullptr);
    EXPECT_EQ(events->selected()->sceneObject().name(), "ghost_watchPause");
    EXPECT_EQ(TextOf("ghost_watchStatus"), "1.00x");
    // Every control is reached from the selected one by moving alone.
    engine::EventSystem::Selectables(buttons);
    EXPECT_EQ(buttons.size(), 8u);
    // A search outward from the selected button: each one reached is asked for its neighbour in
    // four directions. insert() reports true only for a button not seen before, so the search ends
    // even where the moves lead in a circle.
    std::set<engine::Button*> seen{events->selected()};
    std::vector<engine::Button*> todo{events->selected()};
    while (!todo.empty()) {
        engine::Button* b = todo.back();
        todo.pop_back();
        for (auto d : {engine::MoveDirection::Left, engine::MoveDirection::Right, engine::MoveDirection::Up, engine::MoveDirection::Down})
            if (engine::Button* next = engine::EventSystem::FindSelectable(*b, d); next && seen.insert(next).second) todo.push_back(next);
    }
    // A button that can be selected but was not met by the search would be out of reach for
    // someone with a gamepad.
    for (engine::Button* b : buttons) EXPECT_TRUE(seen.count(b)) << b->sceneObject().name() << " cannot be reached";

    Press("ghost_watchPause");
    // The labels are read after a frame has run, while the effect of a step on the ghost is
    // checked straight after the press.
    Frames(1);
    EXPECT_TRUE(ghost->paused());
    EXPECT_EQ(TextOf("ghost_watchPauseLabel"), "PLAY");
    EXPECT_EQ(TextOf("ghost_watchStatus"), "PAUSED 1.00x");
    const size_t frame = ghost->frame();
    Press("ghost_watchStep");
    EXPECT_EQ(ghost->frame(), frame + 1);
    // One step forward and two back from `frame` ends at frame - 1.
    Press("ghost_watchBack");
    Press("ghost_watchBack");
    EXPECT_EQ(ghost->frame(), frame - 1);
    Frames(1);
    char time[32];
    // The expected text is made from the ghost's own clock, turned from microseconds into seconds,
    // so it holds wherever the ghost was paused.
    std::snprintf(time, sizeof time, "%.2f / %.2f", static_cast<double>(ghost->time()) * 1e-6, best.duration());
    EXPECT_EQ(TextOf("ghost_watchTime"), time);

    // Normal speed comes last, so the ghost goes on at 1x when it is set playing below.
    const std::pair<const char*, float> speeds[] = {
        {"ghost_watchSpeed25", 0.25f}, {"ghost_watchSpeed50", 0.5f}, {"ghost_watchSpeed200", 2.f}, {"ghost_watchSpeed100", 1.f}};
    for (auto [button, speed] : speeds) {
        Press(button);
        EXPECT_EQ(ghost->speed(), speed) << button;
    }
    // The same button as before: pressed while paused, it sets the ghost going again.
    Press("ghost_watchPause");
    const int64_t before = ghost->time();
    Frames(30);
    EXPECT_FALSE(ghost->paused());
    EXPECT_GT(ghost->time(), before) << "playing again";
}

TEST_F(GhostScreens, TheLevelScreenShowsBestTimesAndOffersToRaceOrWatchOnlyWhereThereIsABest) {
    GhostRecording best = ghost_test::MakeRecording(300, 5.824f);
    best.level = 0;
    ASSERT_TRUE(GhostFile::Write(GhostLibrary::PathOf(TUTORIAL, 0), best));
    // The runtime is made by hand because this test starts at the menu and not in a level.
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR});
    std::vector<engine::AssetError> errors;
    // Loaded before the scene. Problems from both loads gather in `errors` and are reported
    // together below.
    rt->assets().Load("settings/ExecutionOrder.json", errors);
    ASSERT_TRUE(rt->sceneManager().LoadSceneNow("menu", errors));
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    Frames(30);
    std::vector<UISaveCard*> saves;
    rt->FindObjectsOfType(saves);
    // Loads the tutorial's save, as choosing its card would; the list of levels is looked up only
    // after that.
    for (UISaveCard* c : saves)
        if (c->currentMode == TUTORIAL) c->Load();
    Frames(3);
    UILevelList* list = rt->FindFirstObjectOfType<UILevelList>();
    ASSERT_NE(list, nullptr);
    // Two cards are needed: the first level has a best time, the second has none.
    ASSERT_GE(list->cards().size(), 2u);
    UILevelCard& first = *list->cards()[0];
    UILevelCard& second = *list->cards()[1];
    ASSERT_TRUE(first.bestTime && first.race && first.watch) << "the shipped card has them";
    EXPECT_TRUE(first.hasBest());
    EXPECT_TRUE(first.bestTime->sceneObject().activeSelf());
    EXPECT_EQ(first.bestTime->text, "BEST 5.82");
    EXPECT_TRUE(first.race->sceneObject().activeInHierarchy());
    EXPECT_TRUE(first.watch->sceneObject().activeInHierarchy());
    EXPECT_FALSE(second.hasBest());
    EXPECT_FALSE(second.bestTime->sceneObject().activeSelf()) << "no best time: nothing shown";
    EXPECT_FALSE(second.race->sceneObject().activeSelf());
    EXPECT_FALSE(second.watch->sceneObject().activeSelf());

    // A command-line ghost gives way to the level's own best.
    GhostRace::SetGhost(std::make_shared<const GhostRecording>(ghost_test::MakeRecording(10)));
    // Called directly, as the button is hidden on this card. The request must leave the next kind
    // as it was.
    second.Watch();
    EXPECT_EQ(GhostRace::nextKind(), GhostRace::Kind::Race) << "a level without a best cannot be watched";
    first.watch->onClick.Invoke();
    EXPECT_EQ(GhostRace::nextKind(), GhostRace::Kind::Watch);
    // Two seconds for the level to be entered from the menu, since the button only starts the
    // change.
    Frames(120);
    GhostRace* race = GhostRace::instance();
    ASSERT_TRUE(race && race->ghost()) << "the level is entered with the ghost";
    EXPECT_EQ(race->kind(), GhostRace::Kind::Watch);
    EXPECT_EQ(race->ghost()->recording()->frameCount(), best.frameCount()) << "the level's best, not the command line's ghost";

    // Back on the level screen, a plain play races again.
    ASSERT_TRUE(rt->sceneManager().LoadSceneNow("menu", errors));
    Frames(5);
    // Loading the menu again builds new objects, so the list is looked up anew, and `first` and
    // `second` must not be used from here on.
    list = rt->FindFirstObjectOfType<UILevelList>();
    ASSERT_TRUE(list && !list->cards().empty());
    // The kind was still Watch from the button pressed earlier, so a plain play has to set it
    // back.
    list->cards()[0]->play->onClick.Invoke();
    EXPECT_EQ(GhostRace::nextKind(), GhostRace::Kind::Race);
}

TEST_F(GhostScreens, TheAssistPageSetsAndRemembersEachOption) {
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR});
    std::vector<engine::AssetError> errors;
    rt->assets().Load("settings/ExecutionOrder.json", errors);
    ASSERT_TRUE(rt->sceneManager().LoadSceneNow("menu", errors));
    Frames(5);
    UISettings* settings = rt->FindFirstObjectOfType<UISettings>();
    ASSERT_NE(settings, nullptr);
    Press("assist_open");
    Frames(2);
    ASSERT_TRUE(Named("assist_panel")->activeSelf());
    EXPECT_EQ(TextOf("assist_speedValue"), "100%");
    EXPECT_EQ(TextOf("assist_airJumpLabel"), "OFF");

    // Ten percent a press: 100, 90, 80, 70.
    for (int i = 0; i < 3; ++i) Press("assist_speedDown");
    EXPECT_EQ(TextOf("assist_speedValue"), "70%");
    // The default of 0 would show up if the key had not been stored.
    EXPECT_EQ(engine::Preferences::GetInt(AssistSettings::k_gameSpeedKey, 0), 70) << "remembered at once";
    // Two presses reach 50 and the other three have to change nothing; without the limit the speed
    // would be 20%.
    for (int i = 0; i < 5; ++i) Press("assist_speedDown");
    EXPECT_EQ(TextOf("assist_speedValue"), "50%") << "no slower than half";
    // Five presses lead back to 100 and three more have to stop there. The single press down that
    // follows leaves 90, which is checked at the end.
    for (int i = 0; i < 8; ++i) Press("assist_speedUp");
    EXPECT_EQ(TextOf("assist_speedValue"), "100%") << "no faster than full";
    Press("assist_speedDown");

    // Pointers to members let one loop press each button and read the option that belongs to it.
    // The label's name is the button's with "Label" added.
    const std::pair<const char*, bool AssistSettings::Values::*> toggles[] = {{"assist_airJump", &AssistSettings::Values::extraAirJump},
                                                                              {"assist_noDamage", &AssistSettings::Values::noDamage},
                                                                              {"assist_grace", &AssistSettings::Values::longerGraceJump}};
    for (auto [button, option] : toggles) {
        Press(button);
        EXPECT_TRUE(AssistSettings::remembered().*option) << button;
        EXPECT_EQ(TextOf((std::string(button) + "Label").c_str()), "ON") << button;
    }
    // A one-run assist from the command line is neither shown nor stored by the page.
    AssistSettings::Override(AssistSettings::Values{});
    // The remembered option is on, so the press must turn it off. A page that worked from the
    // override would flip the wrong value, and one that stored the override would lose the 90% and
    // the two other options checked below.
    Press("assist_noDamage");
    EXPECT_EQ(TextOf("assist_noDamageLabel"), "OFF");
    const AssistSettings::Values kept = AssistSettings::remembered();
    EXPECT_EQ(kept.gameSpeed, 90);
    EXPECT_TRUE(kept.extraAirJump);
    EXPECT_FALSE(kept.noDamage);
    EXPECT_TRUE(kept.longerGraceJump);

    Press("assist_back");
    Frames(2);
    EXPECT_FALSE(Named("assist_panel")->activeSelf());
}

}  // namespace
