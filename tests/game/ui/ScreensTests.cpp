// The mode and level screens, the HUD, the panel and scroll widgets and the sound switch, built in
// code around a Game with JSON slots; and the shipped menu and gameplay screens walked by keyboard
// or gamepad alone.

#include "../flow/LevelTestSupport.h"

#include "game/flow/GameLoader.h"
#include "game/flow/MobileRig.h"
#include "game/ui/UISettings.h"
#include "game/flow/LevelFailed.h"
#include "game/flow/LevelFinisher.h"
#include "game/flow/LevelPauser.h"
#include "game/sfx/MusicSetting.h"
#include "game/sfx/SfxSetting.h"
#include "game/sfx/SfxViewController.h"
#include "game/ui/HUD.h"
#include "game/ui/NumberFormat.h"
#include "game/ui/UIAnimator.h"
#include "game/ui/UIControls.h"
#include "game/ui/UIHorizontalAutoScroll.h"
#include "game/ui/UILevelCard.h"
#include "game/ui/UILevelList.h"
#include "game/ui/UIMenuScreens.h"
#include "game/ui/UIPulse.h"
#include "game/ui/UISaveCard.h"
#include "game/ui/UISaveList.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Preferences.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"

#include <set>

namespace levelflow {
namespace {

// The format gives the least number of digits, not a limit: 1234 under three zeros stays whole.
// The minus sign is not counted as a digit, so -5 becomes -005.
TEST(NumberFormat, PadsToTheFormatsDigits) {
    struct Case {
        long long value;
        const char* format;
        const char* text;
    } cases[] = {{7, "000", "007"}, {12, "00", "12"}, {1234, "000", "1234"}, {3, "0", "3"}, {0, "00", "00"}, {-5, "000", "-005"}};
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.format), c.text) << c.value << " " << c.format;
}

// Each test builds just the widgets it needs under one canvas, with one event system to hold the
// selection. The runtime, game, saver and score come from the shared level test support.
class Screens : public LevelFlowScene {
protected:
    void SetUp() override {
        LevelFlowScene::SetUp();
        // Preferences are static and outlast the runtime, so they are reset before and after each
        // test to keep a stored volume or switch from leaking into the next one.
        engine::Preferences::ResetForTests();
        engine::Screen::SetSize(1280, 720);
        canvas = &rt.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        events = &rt.CreateObject("Events").AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        engine::Preferences::ResetForTests();
        LevelFlowScene::TearDown();
    }
    // Labels hang directly under the canvas even when a card or the HUD uses them, so hiding a
    // card's groups does not switch them off.
    engine::Text& Label(const std::string& name) {
        engine::SceneObject& o = rt.CreateObject(name, &canvas->transform());
        o.AddComponent<engine::RectTransform>();
        return o.AddComponent<engine::Text>();
    }
    engine::Button& ButtonNamed(const std::string& name, engine::SceneObject* parent) {
        engine::SceneObject& o = rt.CreateObject(name, &parent->transform());
        o.AddComponent<engine::RectTransform>();
        o.AddComponent<engine::Image>();
        return o.AddComponent<engine::Button>();
    }
    // A save card with every label, group and button.
    UISaveCard& Card(Modes mode, bool locked) {
        engine::SceneObject& o = rt.CreateObject("Card" + ModeText(mode), &canvas->transform());
        // The cards stand 300 units apart around the centre: mode 0 at -450, 1 at -150, 2 at 150
        // and 3 at 450.
        o.AddComponent<engine::RectTransform>().anchoredPosition = {-450.f + 300.f * static_cast<float>(mode), 0};
        auto& c = o.AddComponent<UISaveCard>();
        c.currentMode = mode;
        c.isModeLocked = locked;
        c.dataContainer.Reset(&rt.CreateObject("Data", &o.transform()));
        c.emptyContainer.Reset(&rt.CreateObject("Empty", &o.transform()));
        c.retries.Reset(&Label("Retries"));
        c.stars.Reset(&Label("Stars"));
        c.coins.Reset(&Label("Coins"));
        c.ModeNameText.Reset(&Label("Name"));
        c.createdAt.Reset(&Label("Created"));
        c.updatedAt.Reset(&Label("Updated"));
        // The buttons are children of the card itself, not of its two containers, so they stay
        // active when the containers swap; what the player may press is set through interactable.
        c.loadButton.Reset(&ButtonNamed("Play", &o));
        c.deleteButton.Reset(&ButtonNamed("Delete", &o));
        c.newGameButton.Reset(&ButtonNamed("New", &o));
        return c;
    }

    engine::SceneObject* canvas = nullptr;
    engine::EventSystem* events = nullptr;
};

TEST_F(Screens, ASaveCardShowsItsSlotAndLocksAndEntersDeletesOrStartsAfresh) {
    MakeGame();
    auto& loaderObject = rt.CreateObject("Loader");
    GameLoader& loader = loaderObject.AddComponent<GameLoader>();
    UISaveCard& card = Card(STARTER, false);
    Frames(1);
    GameData data = *saver->Load(STARTER);
    data.isThisModeLocked = false;
    data.levels[0].coins = 7;
    (*data.levels[0].stars)[1] = true;
    // The card shows the data handed to it, not what is stored: the 7 coins and the star were set
    // on this local copy and not saved. The 1 is the slot's index, which Game reports after Load
    // further down.
    card.Fill(1, data);
    EXPECT_EQ(card.ModeNameText->text, "LEARN");
    EXPECT_EQ(card.coins->text, "007");
    EXPECT_EQ(card.stars->text, "01");
    EXPECT_EQ(card.retries->text, "03");
    EXPECT_EQ(card.createdAt->text, data.createdAt);
    EXPECT_TRUE(card.loadButton->interactable);
    // A slot that still has retries is continued, not overwritten, so a new game is not on offer.
    EXPECT_FALSE(card.newGameButton->interactable);

    // Locked: like an empty card whose enter button is off.
    data.isThisModeLocked = true;
    card.Fill(1, data);
    EXPECT_FALSE(card.loadButton->interactable);
    EXPECT_FALSE(card.dataContainer->activeSelf());
    EXPECT_TRUE(card.emptyContainer->activeSelf());

    // Delete: the empty group, only new game, and the selection on it; new game keeps the card's lock.
    game->ModeStatus = false;  // what the slot loaded last said
    card.Delete();
    // Load returns an empty optional for a deleted slot.
    EXPECT_FALSE(saver->Load(STARTER));
    EXPECT_FALSE(card.loadButton->interactable);
    EXPECT_FALSE(card.deleteButton->interactable);
    EXPECT_TRUE(card.newGameButton->interactable);
    // The delete button has just been switched off. Without a new selection, a player on keyboard
    // or gamepad would be left on a dead button.
    EXPECT_EQ(events->selected(), card.newGameButton.get());
    card.Create();
    auto fresh = saver->Load(STARTER);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->ModeName, "STARTER");
    EXPECT_TRUE(fresh->isThisModeLocked) << "the card's own lock state, not the last loaded slot's";
    EXPECT_EQ(events->selected(), card.loadButton.get());

    // Open and with no retries left (a game over, or a damaged count): playable again from the card.
    data.isThisModeLocked = false;
    // A negative count stands in for damaged data. The card shows it as 00, and Game receives 0
    // after Load, so the -2 does not travel on.
    data.retries = -2;
    card.Fill(1, data);
    EXPECT_EQ(card.retries->text, "00");
    EXPECT_TRUE(card.loadButton->interactable);
    EXPECT_TRUE(card.newGameButton->interactable);

    // Enter: the mode and its slot go into Game, and the next scene loads.
    card.nextScene = "gameplay";
    // The capture starts right before Load, so the list compared below holds that call's events
    // and nothing from the setup.
    LogCapture log;
    card.Load();
    EXPECT_EQ(game->CurrentMode, STARTER);
    EXPECT_TRUE(game->hasLoadedSlot());
    EXPECT_EQ(game->dataIndex(), 1);
    EXPECT_EQ(game->retries(), 0);
    EXPECT_TRUE(loader.isLoading());
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"STARTER_Clicked"}));
}

TEST_F(Screens, TheModeScreenWritesEveryMissingSlotOnceWithItsCardsLockAndFocusesTheFirstCard) {
    // Game without slots: a first launch.
    engine::SceneObject& g = rt.CreateObject("Game");
    game = &g.AddComponent<Game>();
    saver = &g.AddComponent<GameSaver>();
    saver->mode = GameSaver::Mode::JSON;
    // Four modes of two levels each are enough here, since the slots are written from this data
    // and the test looks at retries, lock and name.
    game->modeLevelsData.resize(4);
    for (int m = 0; m < 4; ++m) game->modeLevelsData[static_cast<std::size_t>(m)].levels.resize(2);
    engine::SceneObject& listObject = rt.CreateObject("List");
    // The list stays inactive while its cards are added, because it goes to work on them once it
    // is shown.
    listObject.SetActive(false);
    auto& list = listObject.AddComponent<UISaveList>();
    // Card 0 alone is open. Each slot must take the lock of its own card, so slots 1 to 3 come out
    // locked with their play buttons off.
    for (int m = 0; m < 4; ++m) list.m_cardList.emplace_back(&Card(static_cast<Modes>(m), m != 0));
    listObject.SetActive(true);
    Seconds(0.5f);
    for (int m = 0; m < 4; ++m) {
        auto slot = saver->Load(m);
        ASSERT_TRUE(slot) << m;
        EXPECT_EQ(slot->retries, 3);
        EXPECT_EQ(slot->isThisModeLocked, m != 0) << m;
        EXPECT_EQ(slot->ModeName, ModeText(m));
        EXPECT_EQ(list.m_cardList[static_cast<std::size_t>(m)]->loadButton->interactable, m == 0);
    }
    EXPECT_EQ(events->selected(), list.m_cardList[0]->loadButton.get());

    // A later showing reads the slots and writes nothing.
    GameData changed = *saver->Load(2);
    // Five differs from the three that a fresh slot gets, so a second write would show up as a
    // drop back to 3.
    changed.retries = 5;
    saver->Save(changed, 2);
    engine::SceneObject& again = rt.CreateObject("List again");
    again.SetActive(false);
    auto& second = again.AddComponent<UISaveList>();
    // The second list shares the first one's cards, so the card checked below was refilled by this
    // later showing.
    for (auto& c : list.m_cardList) second.m_cardList.push_back(c);
    again.SetActive(true);
    Seconds(0.3f);
    EXPECT_EQ(saver->Load(2)->retries, 5);
    EXPECT_EQ(list.m_cardList[2]->retries->text, "05");
}

TEST_F(Screens, TheLevelScreenHighlightsTheFurthestOpenLevelAndGlidesToIt) {
    MakeGame(10);
    Choose(TUTORIAL, 0);
    // Levels 0, 1 and 2 are open, so the furthest open one is index 2, and card 3 is the first
    // that must refuse a press.
    for (int n = 0; n < 3; ++n) game->Currentlevels()[static_cast<std::size_t>(n)].locked = false;
    std::vector<engine::AssetError> errors;
    // The card is the shipped prefab, so its play button and image come from the asset and not
    // from code here.
    auto* prefab = rt.assets().Load<engine::Prefab>("prefabs/ui/LevelCard.json", errors);
    ASSERT_NE(prefab, nullptr);
    engine::SceneObject& content = rt.CreateObject("Content", &canvas->transform());
    auto& container = content.AddComponent<engine::RectTransform>();
    engine::SceneObject& barObject = rt.CreateObject("Bar", &canvas->transform());
    barObject.AddComponent<engine::RectTransform>();
    auto& bar = barObject.AddComponent<engine::Scrollbar>();
    engine::SceneObject& screen = rt.CreateObject("Levels");
    screen.SetActive(false);
    auto& list = screen.AddComponent<UILevelList>();
    list.card.Reset(prefab);
    list.container.Reset(&container);
    list.scrollbar.Reset(&bar);
    // There is one scroll target per level, looked up by index: the highlighted level 2 should
    // bring the bar to 0.2.
    list.LvlSliderVal = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1};
    screen.SetActive(true);
    ASSERT_EQ(list.cards().size(), 10u);
    EXPECT_EQ(list.highlighted(), 2);
    EXPECT_FALSE(list.cards()[3]->play->interactable) << "locked";
    EXPECT_EQ(events->selected(), list.cards()[2]->play.get());
    EXPECT_EQ(list.cards()[2]->play->GetComponent<engine::Image>()->color, list.selectedLevelColor);
    EXPECT_FLOAT_EQ(bar.value, 1.f) << "the far end first";
    // The bar has to hold the far end for at least 1.4 s and be at its target by 2 s.
    Seconds(1.4f);
    EXPECT_FLOAT_EQ(bar.value, 1.f);
    Seconds(0.6f);
    EXPECT_LE(bar.value, 0.2f);
    // The glide moves in whole frame steps and may pass the target by part of one. A step is taken
    // as at most 2 units per second times the frame time, plus a little for rounding.
    EXPECT_GT(bar.value, 0.2f - 2.f * k_dt - 1e-4f) << "stops at or just below the target";

    // Playing a card: the level number into Game, then the level's scene.
    auto& loader = rt.CreateObject("Loader").AddComponent<GameLoader>();
    // Numbers are zero-based: the second card puts 1 into Game.
    list.cards()[1]->Play();
    EXPECT_EQ(game->CurrentLevelNumber, 1);
    EXPECT_TRUE(loader.isLoading());

    // Shown again: made anew, not added to.
    screen.SetActive(false);
    screen.SetActive(true);
    Frames(1);
    EXPECT_EQ(list.cards().size(), 10u);
    // The list's own count and the container's children are both checked, so old cards left behind
    // in either place would show.
    EXPECT_EQ(container.transform().childCount(), 10);
}

TEST_F(Screens, ALevelCardRefusesToPlayWithoutTheModesSlotLoaded) {
    MakeGame();
    auto& loader = rt.CreateObject("Loader").AddComponent<GameLoader>();
    engine::SceneObject& o = rt.CreateObject("Card", &canvas->transform());
    auto& card = o.AddComponent<UILevelCard>();
    card.Fill(&game->modeLevelsData[TUTORIAL].levels[0]);
    // MakeGame leaves no mode's slot loaded, so this press must be refused. After Choose the same
    // card plays without being filled again.
    card.Play();
    EXPECT_FALSE(loader.isLoading()) << "no route into a level without its slot";
    Choose(TUTORIAL, 0);
    card.Play();
    EXPECT_TRUE(loader.isLoading());
}

TEST_F(Screens, TheHudShowsTheRunAndHighlightsWhatChanged) {
    MakeGame();
    Choose(TUTORIAL, 0);
    MakeScore();
    engine::SceneObject& hudObject = rt.CreateObject("HUD", &canvas->transform());
    // The HUD is wired while inactive, so its labels and pulses are in place when it first fills
    // them.
    hudObject.SetActive(false);
    auto& hud = hudObject.AddComponent<HUD>();
    hud.coins.Reset(&Label("Coins"));
    hud.coinsAnimation.Reset(&hud.coins->sceneObject().AddComponent<UIPulse>());
    hud.retries.Reset(&Label("Retries"));
    hud.retriesAnimation.Reset(&hud.retries->sceneObject().AddComponent<UIPulse>());
    hud.timer.Reset(&Label("Timer"));
    std::vector<engine::Image*> stars;
    for (int i = 0; i < 3; ++i) {
        engine::SceneObject& s = rt.CreateObject("Star", &canvas->transform());
        stars.push_back(&s.AddComponent<engine::Image>());
        s.AddComponent<UIPulse>();
        hud.starsImages.emplace_back(stars.back());
    }
    hudObject.SetActive(true);
    Frames(1);
    EXPECT_EQ(hud.coins->text, "000");
    EXPECT_EQ(hud.retries->text, "03");
    // The first showing may already have played the pulse, so the check counts from here instead
    // of from zero.
    const int coinPlays = hud.coinsAnimation->playCount();
    score->SetCoins(5);
    // No frame runs between the change and the check: the HUD must update within the SetCoins
    // call, not on its next update.
    EXPECT_EQ(hud.coins->text, "005");
    EXPECT_EQ(hud.coinsAnimation->playCount(), coinPlays + 1);
    game->SetRetries(2);
    EXPECT_EQ(hud.retries->text, "02");

    score->CollectStar(1);
    // CollectStar(1) puts out image 0 and leaves image 1 lit, so the argument must not be read as
    // the image's index.
    EXPECT_FALSE(stars[0]->sceneObject().activeSelf());
    EXPECT_TRUE(stars[1]->sceneObject().activeSelf());
    // One collected star accounts for one play. The count of 2 therefore includes a play from when
    // the HUD was first shown.
    for (auto* s : stars) EXPECT_EQ(s->GetComponent<UIPulse>()->playCount(), 2) << "every star replays on a change";

    // The level clock does not run until this is cleared.
    score->stopTime = false;
    Seconds(59.5f);
    // Whole seconds are cut, not rounded: 59.5 s still reads 0:59, and 60.1 s reads 1:00.
    EXPECT_EQ(hud.timer->text, "0:59");
    Seconds(0.6f);
    EXPECT_EQ(hud.timer->text, "1:00");
    engine::Time::SetTimeScale(0);
    // The frames still run, but at a time scale of zero they add nothing to the level time.
    Seconds(70);
    EXPECT_EQ(hud.timer->text, "1:00") << "paused";
}

TEST_F(Screens, PanelsStartHiddenWhenAskedAndAutoScrollStepsOneChildAtATime) {
    engine::SceneObject& p = rt.CreateObject("Panel", &canvas->transform());
    p.SetActive(false);
    auto& panel = p.AddComponent<UIAnimator>();
    // This is set while the panel is inactive, since it is read when the panel wakes.
    panel.hidenOnAwake = true;
    engine::Button& inside = ButtonNamed("Inside", &p);
    p.SetActive(true);
    int shown = 0;
    // The listener is added after the panel has woken, so the count of 1 belongs to the Show call
    // alone.
    panel.OnShow.AddListener([&] { ++shown; });
    EXPECT_FALSE(panel.shown());
    EXPECT_FALSE(inside.IsInteractable()) << "a hidden panel takes nothing";
    panel.Show();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(inside.IsInteractable());
    EXPECT_EQ(events->selected(), &inside) << "the panel's first button gets the selection";

    // Four children: holding right steps at once, then after the repeat delay, then 0.1 s later.
    std::vector<engine::AssetError> errors;
    auto& actions = *rt.assets().Load<engine::InputActionAsset>("input/UIInput.json", errors);
    // The event system is switched off around the swap, so that it takes up the new actions when
    // it is enabled again.
    events->SetEnabled(false);
    events->actions.Reset(&actions);
    events->SetEnabled(true);
    engine::SceneObject& view = rt.CreateObject("View", &canvas->transform());
    view.AddComponent<engine::RectTransform>().sizeDelta = {400, 100};
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    engine::SceneObject& content = rt.CreateObject("Content", &view.transform());
    auto& cr = content.AddComponent<engine::RectTransform>();
    cr.sizeDelta = {1600, 100};
    for (int i = 0; i < 4; ++i) rt.CreateObject("Child", &content.transform()).AddComponent<engine::RectTransform>();
    scroll.content.Reset(&cr);
    auto& auto_ = view.AddComponent<UIHorizontalAutoScroll>();
    Seconds(1);  // past the repeat delay from the start of the game's time
    auto& keys = engine::InputSystem::Get().keyboard();
    keys.SetKey(engine::Key::Right, true);
    // The first step comes in the frame of the press. The hold then waits: still child 1 after
    // 0.45 s, child 2 by 0.55 s, child 3 by 0.67 s.
    Frames(1);
    EXPECT_EQ(auto_.currentChild(), 1);
    Seconds(0.45f);
    EXPECT_EQ(auto_.currentChild(), 1);
    Seconds(0.1f);
    EXPECT_EQ(auto_.currentChild(), 2);
    Seconds(0.12f);
    EXPECT_EQ(auto_.currentChild(), 3);
    Seconds(1);
    EXPECT_EQ(auto_.currentChild(), 3) << "stays at the last child";
    // The keyboard is shared state, so a key left down would go on steering the scroll and
    // anything else that reads it.
    keys.SetKey(engine::Key::Right, false);
    Seconds(0.5f);
    // The last of four children has index 3, and 3 / 4 is 0.75, so the scroll position does not
    // reach 1.
    EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0.75f, 1e-4f) << "child index over the count";

    // An empty list is left alone.
    engine::SceneObject& emptyView = rt.CreateObject("Empty", &canvas->transform());
    emptyView.AddComponent<engine::RectTransform>();
    auto& emptyScroll = emptyView.AddComponent<engine::ScrollRect>();
    engine::SceneObject& emptyContent = rt.CreateObject("Content", &emptyView.transform());
    emptyScroll.content.Reset(&emptyContent.AddComponent<engine::RectTransform>());
    auto& none = emptyView.AddComponent<UIHorizontalAutoScroll>();
    Frames(1);
    // With no children, the index over the count would be 0 / 0. The position must stay at 0
    // instead of turning into something that is not a number.
    keys.SetKey(engine::Key::Left, true);
    Seconds(0.5f);
    keys.SetKey(engine::Key::Left, false);
    EXPECT_EQ(none.totalChildren(), 0);
    EXPECT_EQ(none.currentChild(), 0);
    EXPECT_EQ(emptyScroll.horizontalNormalizedPosition(), 0.f) << "no step into a list of nothing";
}

TEST_F(Screens, TheSoundSwitchIsStoredAsOnOrOffAndSilencesEverything) {
    struct Case {
        const char* what;
        bool stored;
        int value;
        float volume;
    };
    for (const Case c : {Case{"first launch", false, 0, 1.f}, Case{"on", true, 1, 1.f}, Case{"off", true, 0, 0.f},
                         Case{"a stored 5 is off, not a volume of 5", true, 5, 0.f}}) {
        engine::Preferences::ResetForTests();
        // The first launch stores nothing and must come out on, although a stored 0 means off. The
        // two cases differ in whether the key exists, not in the value.
        if (c.stored) engine::Preferences::SetInt("Music", c.value);
        // Half volume is none of the expected results, so the value read below must have been set
        // by the component.
        engine::AudioListener::SetVolume(0.5f);
        // No frame runs before the checks, so the stored switch has to take effect as the
        // component is added.
        auto& m = rt.CreateObject("Music").AddComponent<MusicSetting>();
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.volume) << c.what;
        EXPECT_EQ(m.IsPlayingMusic(), c.volume == 1.f) << c.what;
    }
    engine::Preferences::ResetForTests();
    engine::SceneObject& s = rt.CreateObject("Sfx");
    auto& music = s.AddComponent<MusicSetting>();
    auto& sfx = s.AddComponent<SfxSetting>();
    sfx.musicSetting.Reset(&music);
    engine::SceneObject& button = rt.CreateObject("Sound", &canvas->transform());
    auto& view = button.AddComponent<SfxViewController>();
    view.label.Reset(&Label("SoundText"));
    Frames(1);
    EXPECT_EQ(view.label->text, "SOUND ON");
    view.ToggleButton();
    // The fallback is 1, so reading 0 proves that the switch was stored.
    EXPECT_EQ(engine::Preferences::GetInt("Music", 1), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
    EXPECT_EQ(view.label->text, "SOUND ON") << "the icon follows 0.1 s later";
    // The sound itself changes within the toggle, while the label needs 0.1 s; 0.15 s is enough to
    // see it turn.
    Seconds(0.15f);
    EXPECT_EQ(view.label->text, "SOUND OFF");
    view.ToggleButton();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);

    music.SetMusicVolume(0.3f);
    music.SetEffectsVolume(7.f);
    EXPECT_FLOAT_EQ(engine::AudioListener::musicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(engine::AudioListener::effectsVolume(), 1.f) << "clamped";
    EXPECT_FLOAT_EQ(engine::Preferences::GetFloat("MusicVolume", 1.f), 0.3f);
}

TEST_F(Screens, RebindingWritesThePlayersCopyWhichLoadsNextTimeAndDefaultsRemoveIt) {
    // With this, assets under input/ are looked for in the player's data folder too, where the
    // rebinding writes its copy.
    rt.assets().SetOverrideFolder(engine::Application::persistentDataPath(), "input/");
    std::vector<engine::AssetError> errors;
    auto* actions = rt.assets().Load<engine::InputActionAsset>(UIControls::k_assetPath, errors);
    ASSERT_NE(actions, nullptr);
    ASSERT_EQ(UIControls::KeyOf(*actions, "Jump"), "Space");
    engine::SceneObject& o = rt.CreateObject("Controls");
    auto& controls = o.AddComponent<UIControls>();
    controls.actions.Reset(actions);
    // The names and both label lists pair up by index: 0 is Jump and 1 is Spin, and RebindKey and
    // RebindGamepad take the same index.
    controls.actionNames = {"Jump", "Spin"};
    controls.keyLabels = {&Label("JumpKey"), &Label("SpinKey")};
    controls.gamepadLabels = {&Label("JumpPad"), &Label("SpinPad")};
    Frames(1);
    EXPECT_EQ(controls.keyLabels[0]->text, "SPACE");
    EXPECT_EQ(controls.gamepadLabels[1]->text, "WEST");

    // Click the binding, press K: Jump is on K, in the live actions and in the copy.
    auto& keys = engine::InputSystem::Get().keyboard();
    keys.SetKey(engine::Key::Enter, true);  // the key that chose the binding is still down
    controls.RebindKey(0);
    EXPECT_FALSE(events->enabled()) << "the menu takes no keys meanwhile";
    // Enter is held for one frame and then released. Neither may count as the new key, or choosing
    // a binding by keyboard would bind it to Enter at once.
    Frames(1);
    keys.SetKey(engine::Key::Enter, false);
    Frames(1);
    EXPECT_TRUE(controls.waiting());
    keys.SetKey(engine::Key::K, true);
    Frames(1);
    keys.SetKey(engine::Key::K, false);
    EXPECT_FALSE(controls.waiting());
    // The menu takes input again once a key is chosen. If it stayed off, the player could not
    // leave the screen by keyboard or gamepad.
    EXPECT_TRUE(events->enabled());
    EXPECT_EQ(UIControls::KeyOf(*actions, "Jump"), "K");
    EXPECT_EQ(controls.keyLabels[0]->text, "K");
    const auto copy = engine::Application::persistentDataPath() / "input" / "PlayerInput.json";
    ASSERT_TRUE(std::filesystem::exists(copy));

    // Gamepad: the north button for Spin; Escape gives up without a change.
    auto& pad = engine::InputSystem::Get().gamepad();
    controls.RebindGamepad(1);
    Frames(1);
    pad.SetButtonValue(engine::GamepadButton::North, 1);
    Frames(1);
    pad.SetButtonValue(engine::GamepadButton::North, 0);
    EXPECT_EQ(UIControls::GamepadButtonOf(*actions, "Spin"), "buttonNorth");
    controls.RebindKey(1);
    // Escape cancels instead of being bound, so Spin keeps its shipped Q. The gamepad change made
    // just before is not undone.
    keys.SetKey(engine::Key::Escape, true);
    Frames(1);
    keys.SetKey(engine::Key::Escape, false);
    EXPECT_FALSE(controls.waiting());
    EXPECT_EQ(UIControls::KeyOf(*actions, "Spin"), "Q");

    // The next start loads the copy; the other bindings of the action stay as shipped.
    engine::AssetDatabase next(rt.assets().root());
    next.SetOverrideFolder(engine::Application::persistentDataPath(), "input/");
    auto* loaded = next.Load<engine::InputActionAsset>(UIControls::k_assetPath, errors);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(UIControls::KeyOf(*loaded, "Jump"), "K");
    // Equal counts mean that the saved copy neither gained nor lost a Jump binding against the
    // live actions.
    EXPECT_EQ(loaded->FindAction("Jump")->bindings().size(), actions->FindAction("Jump")->bindings().size());

    controls.ResetToDefaults();
    EXPECT_FALSE(std::filesystem::exists(copy));
    // The same live object is read again without a reload, so the reset must restore the actions
    // in memory as well as delete the copy.
    EXPECT_EQ(UIControls::KeyOf(*actions, "Jump"), "Space");
    EXPECT_EQ(UIControls::GamepadButtonOf(*actions, "Spin"), "buttonWest");
}

TEST_F(Screens, TouchControlsShowWhenTheSettingOrTheCommandLineAsks) {
    engine::SceneObject& rigObject = rt.CreateObject("Rig", &canvas->transform());
    // The rig wakes after its two children exist, since they are what it shows and hides.
    rigObject.SetActive(false);
    auto& rig = rigObject.AddComponent<MobileRig>();
    engine::SceneObject& stick = rt.CreateObject("Stick", &rigObject.transform());
    engine::SceneObject& jump = rt.CreateObject("Jump", &rigObject.transform());
    rigObject.SetActive(true);
    EXPECT_FALSE(stick.activeSelf()) << "off by default";
    EXPECT_FALSE(jump.activeSelf());

    auto& settings = rt.CreateObject("Settings").AddComponent<UISettings>();
    settings.ToggleTouchControls();
    EXPECT_TRUE(stick.activeSelf());
    // The fallback here is 0, so the 1 can come from nothing but the stored choice.
    EXPECT_EQ(engine::Preferences::GetInt(MobileRig::k_preference, 0), 1) << "remembered";
    settings.ToggleTouchControls();
    EXPECT_FALSE(jump.activeSelf());

    MobileRig::SetForced(true);  // --touch
    // Setting the static flag does not by itself refresh a rig that is already awake, so the test
    // asks it to look again. The toggles above needed no such call.
    rig.CheckEnable();
    EXPECT_TRUE(jump.activeSelf());
    MobileRig::SetForced(false);

    // A touch screen shows them until the player turns them off, and the first toggle does turn them off.
    engine::Preferences::DeleteKey(MobileRig::k_preference);
    MobileRig::SetTouchScreen(true);
    rig.CheckEnable();
    EXPECT_TRUE(stick.activeSelf()) << "on by default on a touch screen";
    settings.ToggleTouchControls();
    EXPECT_FALSE(stick.activeSelf());
    // A fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::Preferences::GetInt(MobileRig::k_preference, -1), 0);
    // The forced and touch screen flags are static, so they are put back for the tests that
    // follow.
    MobileRig::SetTouchScreen(false);

    // The volumes step by tenths and stay within 0 and 100 %.
    for (int i = 0; i < 14; ++i) settings.MusicVolumeDown();
    EXPECT_FLOAT_EQ(MusicSetting::MusicVolume(), 0.f);
    settings.MusicVolumeUp();
    EXPECT_NEAR(MusicSetting::MusicVolume(), 0.1f, 1e-5f);
    EXPECT_NEAR(engine::AudioListener::musicVolume(), 0.1f, 1e-5f);
}

// The shipped screens, walked by keyboard or gamepad alone: from the first selected button, moving in
// the four directions reaches every navigable button of the screen.
class ShippedScreens : public LevelFlowScene {
protected:
    // A failed ASSERT leaves this helper but not the test that called it, so the tests check the
    // objects they need for themselves.
    void Load(const char* scene) {
        engine::Screen::SetSize(1280, 720);
        std::vector<engine::AssetError> errors;
        // The execution order is loaded before the scene, so that it is known when the scene's
        // components wake.
        rt.assets().Load("settings/ExecutionOrder.json", errors);
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow(scene, errors));
        // Load errors fail the test without ending it, so one run lists them all.
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        Frames(30);
    }
    // Every button reached from the default one, and every navigable one of the topmost layer.
    void ExpectAllReachable(const std::string& screen) {
        engine::EventSystem* events = engine::EventSystem::current();
        ASSERT_NE(events, nullptr);
        std::vector<engine::Button*> all;
        engine::EventSystem::Selectables(all);
        ASSERT_FALSE(all.empty()) << screen;
        engine::Button* start = events->DefaultSelectable();
        ASSERT_NE(start, nullptr) << screen;
        std::set<engine::Button*> seen{start};
        std::vector<engine::Button*> todo{start};
        while (!todo.empty()) {
            // A button enters the list when insert reports it as new, so navigation that wraps
            // round in a circle still comes to an end.
            engine::Button* b = todo.back();
            todo.pop_back();
            for (auto d : {engine::MoveDirection::Left, engine::MoveDirection::Right, engine::MoveDirection::Up, engine::MoveDirection::Down})
                if (engine::Button* next = engine::EventSystem::FindSelectable(*b, d); next && seen.insert(next).second)
                    todo.push_back(next);
        }
        // The failure names each button left out, so a broken layout can be found from the log.
        for (engine::Button* b : all) EXPECT_TRUE(seen.count(b)) << screen << ": " << b->sceneObject().name() << " cannot be reached";
    }
    engine::SceneObject* Named(const char* name) { return rt.FindObjectByName(name); }
};

TEST_F(ShippedScreens, EveryMenuScreenIsWalkableByGamepadAlone) {
    Load("menu");
    ExpectAllReachable("mode screen");
    // A click on a button's rectangle calls its binding: the settings screen opens.
    engine::SceneObject* settings = Named("menuSettings");
    ASSERT_NE(settings, nullptr);
    // The click goes to the middle of the button's rectangle on screen, so it tests the layout and
    // the binding together. The fixed size set in Load keeps that point the same on any machine.
    engine::UiInput::Click(settings->GetComponent<engine::RectTransform>()->screenRect().center());
    Frames(2);
    ASSERT_TRUE(Named("Settings") && Named("Settings")->activeSelf());
    ExpectAllReachable("settings");
    std::vector<UIControls*> controls;
    rt.FindObjectsOfType(controls);
    ASSERT_EQ(controls.size(), 1u);
    controls[0]->Open();
    Frames(2);
    ExpectAllReachable("controls");
    // Each layer is closed before the next is opened, since the walk covers the topmost layer and
    // an open one would take its place.
    controls[0]->Close();
    std::vector<UISettings*> settingsScreens;
    rt.FindObjectsOfType(settingsScreens);
    ASSERT_EQ(settingsScreens.size(), 1u);
    settingsScreens[0]->OpenAssist();
    Frames(2);
    ExpectAllReachable("assist");
    settingsScreens[0]->CloseAssist();
    Named("Settings")->SetActive(false);

    // Into the tutorial: the level screen.
    std::vector<UISaveCard*> cards;
    rt.FindObjectsOfType(cards);
    ASSERT_EQ(cards.size(), 4u);
    // One card per mode is expected, and the tutorial's is used here. If none matched, the check
    // for the level screen below would fail.
    for (UISaveCard* c : cards)
        if (c->currentMode == TUTORIAL) c->Load();
    Frames(3);
    ASSERT_TRUE(Named("Level Screen")->activeSelf());
    ExpectAllReachable("level screen");
}

TEST_F(ShippedScreens, TheSandboxPausesWithItsOwnWalkableMenu) {
    Load("sandbox");
    LevelPauser* pauser = LevelPauser::instance();
    ASSERT_NE(pauser, nullptr);
    pauser->Pause(true);
    // Pausing stops game time through the time scale, but frames go on, so the menu can still
    // settle and be walked.
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Frames(2);
    ExpectAllReachable("sandbox pause");
    // The time scale is static, so ending the pause also restores it for later tests.
    pauser->Pause(false);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(ShippedScreens, BackFromALevelTheMenuOpensOnTheLevelsAndTheModeCardsStillFill) {
    Load("menu");
    // No MakeGame here: the game and the saver are those of the loaded menu scene, and they must
    // be set before Choose works on them.
    game = Game::instance();
    saver = GameSaver::instance();
    ASSERT_TRUE(game && saver);
    Choose(TUTORIAL, 0);
    GameData data = *saver->Load(TUTORIAL);
    // Two retries differ from the three of a fresh slot, so the 02 on the card must have been read
    // from storage.
    data.retries = 2;
    saver->Save(data, TUTORIAL);
    std::vector<engine::AssetError> errors;
    // The menu is loaded a second time in the same runtime, as on the way back from a level. The
    // slot chosen before must still count as loaded for the level screen to open.
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("menu", errors));
    Frames(5);
    ASSERT_TRUE(Named("Level Screen") && Named("Level Screen")->activeSelf()) << "a mode's slot is loaded: its levels";
    std::vector<UIMenuScreens*> screens;
    rt.FindObjectsOfType(screens);
    ASSERT_EQ(screens.size(), 1u);
    // Since the menu opened on the levels, the mode cards have to be shown first; they then fill
    // from the slot.
    screens[0]->ShowModes();
    Frames(3);
    std::vector<UISaveCard*> cards;
    rt.FindObjectsOfType(cards);
    ASSERT_EQ(cards.size(), 4u);
    for (UISaveCard* c : cards)
        if (c->currentMode == TUTORIAL) {
            EXPECT_EQ(c->retries->text, "02") << "filled from the slot";
        }
}

TEST_F(ShippedScreens, EveryGameplayPanelIsWalkableByGamepadAlone) {
    Load("gameplay");
    // The three instances are checked first because the table below goes straight through them.
    ASSERT_TRUE(LevelPauser::instance() && LevelFinisher::instance() && LevelFailed::instance());
    const std::pair<const char*, UIAnimator*> panels[] = {{"pause", LevelPauser::instance()->pauseScreen.get()},
                                                          {"complete", LevelFinisher::instance()->CompletePanel.get()},
                                                          {"failed", LevelFailed::instance()->FailedPanel.get()}};
    for (auto [panel, animator] : panels) {
        ASSERT_NE(animator, nullptr) << panel;
        engine::SceneObject* p = &animator->sceneObject();
        // The panel's object may be inactive in the scene, so it is switched on before Show, and
        // the frame after it lets the panel settle.
        p->SetActive(true);
        p->GetComponent<UIAnimator>()->Show();
        Frames(1);
        ExpectAllReachable(panel);
        // Each panel is hidden and switched off again, or its buttons would still be there for the
        // next walk and for the empty check at the end.
        p->GetComponent<UIAnimator>()->Hide();
        p->SetActive(false);
    }
    std::vector<engine::Button*> none;
    engine::EventSystem::Selectables(none);
    EXPECT_TRUE(none.empty()) << "during play no button takes the selection (a jump must not press one)";
}

}  // namespace
}  // namespace levelflow
