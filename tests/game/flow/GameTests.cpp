// The progress model: retries, level lists, unlocking, and the records written for a slot.

#include "SaveTestSupport.h"

#include "game/flow/DateTime.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace save_test;
using storage_test::LogCapture;

TEST(Game, StartsWithTheInitialRetriesAnnouncedOnce) {
    engine::Runtime rt;
    auto game = std::make_unique<Game>();
    // The component is filled in and listened to before it is added, because adding it is what
    // sets the retries and raises the event.
    game->initialRetries = 3;
    std::vector<int> raised;
    game->OnRetriesSet.AddListener([&](int v) { raised.push_back(v); });
    Game* g = static_cast<Game*>(&rt.CreateObject("Game").AddComponent(std::move(game)));
    EXPECT_EQ(g->retries(), 3);
    EXPECT_EQ(raised, std::vector<int>{3});
    EXPECT_EQ(g->sceneObject().scene(), &rt.persistentScene()) << "kept across scene loads";
}

TEST(Game, LoadingASlotTakesItsValuesQuietly) {
    SaveWorld w;
    int raised = 0;
    w.game().OnRetriesSet.AddListener([&](int) { ++raised; });
    GameData slot = Sample(3);
    slot.retries = 7;
    // The current mode decides which level list LoadState fills, so it has to be chosen first.
    w.game().CurrentMode = ADVANCE;
    w.game().LoadState(2, slot);
    EXPECT_EQ(w.game().retries(), 7);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(w.game().dataIndex(), 2);
    EXPECT_EQ(w.game().TotalCollectedCoins, 1234);
    EXPECT_TRUE(w.game().ModeStatus);
    EXPECT_EQ(w.game().createdAt().ToText(), "12/23/2026 04:05:06");
    auto& levels = w.game().Currentlevels();
    EXPECT_EQ(levels[1].coins, 14);
    EXPECT_TRUE(levels[1].locked);
    // The star array is taken over, not copied: the level and the record share one.
    EXPECT_EQ(levels[0].stars, slot.levels[0].stars);
    // Compares the pointers and not the flags: ToData hands out the same array again.
    EXPECT_EQ(levels[0].ToData().stars, levels[0].stars);
    // Other modes keep their own lists.
    EXPECT_EQ(w.game().modeLevelsData[TUTORIAL].levels[1].coins, 0);
}

TEST(Game, LoadStateAppliesOnlyWhatBothListsHold) {
    SaveWorld w(GameSaver::Mode::Binary, 3);
    w.game().LoadState(0, Sample(5));  // longer than the list
    EXPECT_EQ(w.game().Currentlevels().size(), 3u);
    // Five records meet three levels, so indexes 0 to 2 are applied and the last two records are
    // dropped.
    EXPECT_EQ(w.game().Currentlevels()[2].coins, 31);

    w.game().CurrentMode = STARTER;
    w.game().LoadState(1, Sample(1));  // shorter: the rest stays as it was
    // The single record reaches level 0 only; level 1 keeps its lock and its zero coins.
    EXPECT_EQ(w.game().Currentlevels()[0].coins, -3);
    EXPECT_TRUE(w.game().Currentlevels()[1].locked);
    EXPECT_EQ(w.game().Currentlevels()[1].coins, 0);
}

TEST(Game, NextLevelRules) {
    SaveWorld w(GameSaver::Mode::Binary, 3);  // level 0 open, 1 and 2 locked
    Game& g = w.game();
    g.CurrentLevelNumber = 0;
    // The answer concerns the level after the current one, here level 1.
    EXPECT_TRUE(g.IsNextLevellocked());
    g.UnlockNextLevel();
    EXPECT_FALSE(g.Currentlevels()[1].locked);
    EXPECT_FALSE(g.IsNextLevellocked());
    // Unlocking goes one level ahead and no further.
    EXPECT_TRUE(g.Currentlevels()[2].locked);

    g.CurrentLevelNumber = 2;  // the last level has no next one
    EXPECT_FALSE(g.IsNextLevellocked());
    g.UnlockNextLevel();
    EXPECT_EQ(g.GetCurrentLevel(), &g.Currentlevels()[2]);

    g.CurrentLevelNumber = 9;  // not a listed level: nothing happens
    EXPECT_EQ(g.GetCurrentLevel(), nullptr);
    EXPECT_FALSE(g.IsNextLevellocked());
    g.UnlockNextLevel();

    // Goes by scene name alone: the current level number is still 9, which names no level.
    g.UnlockLevelBySceneName("0-2");
    EXPECT_FALSE(g.Currentlevels()[2].locked);
    g.UnlockLevelBySceneName("no such scene");
}

TEST(Game, SavingWritesTheValuesInMemoryNotTheirSumWithTheSlot) {
    SaveWorld w;
    Game& g = w.game();
    GameData slot = GameData::Create("TUTORIAL");
    slot.retries = 3;
    slot.collectedCoins = 10;
    w.saver().Save(slot, 0);
    int saved = 0;
    g.OnSavingRequested.AddListener([&] { ++saved; });
    // Were the slot's values added to those in memory on saving, the 10 coins would be 20, 40 and
    // 80 after the three cycles.
    for (int cycle = 0; cycle < 3; ++cycle) {
        g.LoadState(0, *w.saver().Load(0));
        g.RequestSaving();
    }
    auto stored = w.saver().Load(0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->retries, 3);
    EXPECT_EQ(stored->collectedCoins, 10);
    EXPECT_EQ(saved, 3);

    g.SetRetries(1);
    g.Currentlevels()[0].coins = 42;
    g.RequestSaving();
    stored = w.saver().Load(0);
    EXPECT_EQ(stored->retries, 1);
    EXPECT_EQ(stored->levels[0].coins, 42);
    EXPECT_EQ(stored->ModeName, "TUTORIAL");
    // Saving keeps the creation date of the loaded slot and stamps only updatedAt anew.
    EXPECT_EQ(stored->createdAt, slot.createdAt);
    EXPECT_TRUE(DateTime::Parse(stored->updatedAt));
}

TEST(Game, SavingGoesToTheLoadedSlotAndKeepsItsLock) {
    SaveWorld w;
    GameData slot = GameData::Create("STARTER");
    slot.isThisModeLocked = true;
    w.saver().Save(slot, 1);
    w.game().CurrentMode = STARTER;
    w.game().LoadState(1, slot);
    w.game().RequestSaving();
    // The save goes to the index given to LoadState, so slot 0 stays empty.
    EXPECT_FALSE(w.saver().Load(0));
    ASSERT_TRUE(w.saver().Load(1));
    EXPECT_TRUE(w.saver().Load(1)->isThisModeLocked);
}

TEST(Game, UnlockingAModeOpensItsSlot) {
    SaveWorld w;
    GameData locked = GameData::Create("STARTER");
    locked.retries = 5;
    locked.collectedCoins = 8;
    locked.isThisModeLocked = true;
    w.saver().Save(locked, 1);
    w.game().RequestUnlockMode(1);
    auto opened = w.saver().Load(1);
    ASSERT_TRUE(opened);
    // Opening a locked slot replaces its 5 retries, while the coins and the mode name are carried
    // over.
    EXPECT_EQ(opened->retries, 0);
    EXPECT_FALSE(opened->isThisModeLocked);
    EXPECT_EQ(opened->collectedCoins, 8);
    EXPECT_EQ(opened->ModeName, "STARTER");
    EXPECT_EQ(opened->levels.size(), w.game().modeLevelsData[STARTER].levels.size());

    opened->retries = 6;
    w.saver().Save(*opened, 1);
    w.game().RequestUnlockMode(1);
    EXPECT_EQ(w.saver().Load(1)->retries, 6) << "an open slot keeps its retries";

    w.game().RequestUnlockMode(3);  // no slot yet: opened like a fresh locked one
    ASSERT_TRUE(w.saver().Load(3));
    // With no slot to read a name from, the mode follows from the slot number.
    EXPECT_EQ(w.saver().Load(3)->ModeName, "INFINITE_RUNNER");
    EXPECT_FALSE(w.saver().Load(3)->isThisModeLocked);
}

TEST(Game, CreateFillsTheNamedModesLevels) {
    SaveWorld w;
    // Nine levels with the first four open, so the lock begins at index 4.
    w.game().modeLevelsData[ADVANCE] = Mode(ADVANCE, 9, 4);
    // The current mode is a different one with coins of its own, so values taken from it instead
    // of the named mode would show in the record.
    w.game().CurrentMode = TUTORIAL;
    w.game().ModeStatus = true;
    w.game().initialRetries = 5;
    w.game().Currentlevels()[0].coins = 99;
    const auto before = DateTime::UtcNow().time();
    GameData d = GameData::Create("ADVANCE");
    const auto after = DateTime::UtcNow().time();
    EXPECT_EQ(d.ModeName, "ADVANCE");
    EXPECT_EQ(d.retries, 5);
    EXPECT_TRUE(d.isThisModeLocked);
    ASSERT_EQ(d.levels.size(), 9u);
    EXPECT_FALSE(d.levels[3].locked);
    EXPECT_TRUE(d.levels[4].locked);
    for (const LevelData& l : d.levels) {
        EXPECT_EQ(l.coins, 0);
        EXPECT_EQ(l.CollectedStars(), 0);
    }
    auto created = DateTime::Parse(d.createdAt);
    ASSERT_TRUE(created);
    // Stamped while it was made, however long that took.
    EXPECT_GE(created->time(), before);
    EXPECT_LE(created->time(), after);
    // An unknown name still gives a record, just one without levels.
    EXPECT_TRUE(GameData::Create("NO SUCH MODE").levels.empty());
}

TEST(Game, CreatedAtThatIsNotADateIsKeptAndWrittenBack) {
    SaveWorld w;
    LogCapture log;
    GameData slot = Sample(1);
    // Day first and with dots, which is not the month/day/year form that DateTime reads.
    slot.createdAt = "23.12.2026 05:06:07";
    w.saver().Save(slot, 0);
    w.game().LoadState(0, slot);
    EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "keeping the text")) << log.All();
    w.game().RequestSaving();
    // The text comes back unchanged; writing a parsed date instead would lose what the slot held.
    EXPECT_EQ(w.saver().Load(0)->createdAt, "23.12.2026 05:06:07");
}

TEST(GameLevel, FormattedTime) {
    // Seconds are cut off, not rounded, so 59.99 stays 0:59. Minutes do not roll over into hours:
    // 3725 is 62 times 60 plus 5.
    const std::pair<float, const char*> cases[] = {
        {0, "0:00"}, {59.99f, "0:59"}, {60, "1:00"}, {65.7f, "1:05"}, {600, "10:00"}, {3725, "62:05"}};
    for (auto [t, text] : cases) EXPECT_EQ(GameLevel::FormattedTime(t), text) << t;
}

TEST(GameData, TotalsStayWithinTheIntegerRange) {
    GameData d = Sample(3);
    EXPECT_EQ(d.TotalStars(), 2 + 0 + 1);
    EXPECT_EQ(d.TotalCoins(), -3 + 14 + 31);
    // Two levels at the maximum plus the third's 31 would overflow an int, so the total has to
    // stop at the maximum.
    d.levels[0].coins = d.levels[1].coins = std::numeric_limits<int>::max();
    EXPECT_EQ(d.TotalCoins(), std::numeric_limits<int>::max());
}

TEST(DateTime, TextForm) {
    using namespace std::chrono;
    // A default DateTime is the first moment of year 1.
    EXPECT_EQ(DateTime().ToText(), "01/01/0001 00:00:00");
    const DateTime t(sys_days{year{2026} / 12 / 23} + hours{4} + minutes{5} + seconds{6});
    EXPECT_EQ(t.ToText(), "12/23/2026 04:05:06");
    EXPECT_EQ(DateTime::Parse("12/23/2026 04:05:06"), t);
    // 2024 is a leap year, so its 29 February is valid; the same day in 2025 is among the refused
    // texts below.
    EXPECT_EQ(DateTime::Parse("02/29/2024 23:59:59")->ToText(), "02/29/2024 23:59:59");
    // Refused in turn: no text, no time, text after the end, month 13, a day that does not exist,
    // hour 24, year 0, missing leading zeros, wrong separators, and letters where digits belong.
    for (const char* bad : {"", "12/23/2026", "12/23/2026 04:05:06 PM", "13/01/2026 00:00:00", "02/29/2025 00:00:00",
                            "12/23/2026 24:00:00", "12/23/0000 00:00:00", "1/2/2026 3:04:05", "12-23-2026 04:05:06",
                            "ab/cd/efgh ij:kl:mn"})
        EXPECT_FALSE(DateTime::Parse(bad)) << bad;
}

TEST(Game, AuthoredInASceneWithItsLevelLists) {
    // The scene brings its own saver, so the data path is pointed at a temporary folder before it
    // loads.
    storage_test::TempDir dir;
    engine::Application::SetPersistentDataPath(dir.path());
    engine::Runtime rt(engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/saves/assets"});
    std::vector<engine::AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("menu", errors)) << (errors.empty() ? "" : errors[0].ToString());
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    Game* g = Game::instance();
    GameSaver* s = GameSaver::instance();
    ASSERT_TRUE(g && s);
    EXPECT_EQ(s->mode, GameSaver::Mode::JSON);
    EXPECT_EQ(s->fileName, "slot");
    EXPECT_EQ(g->initialRetries, 4);
    EXPECT_EQ(g->retries(), 4);
    ASSERT_EQ(g->modeLevelsData.size(), 4u);
    EXPECT_EQ(g->modeLevelsData[1].CurrentMode, STARTER);
    ASSERT_EQ(g->modeLevelsData[0].levels.size(), 2u);
    const GameLevel& second = g->modeLevelsData[0].levels[1];
    EXPECT_EQ(second.scene, "tutorial-2");
    EXPECT_EQ(second.name, "Second steps");
    EXPECT_EQ(second.LevelNumber, 1);
    EXPECT_TRUE(second.locked);
    EXPECT_EQ(*second.stars, (std::vector<bool>{false, true, false}));
    // Each level needs a star array of its own; with a shared one, a star won in one level would
    // appear in the other.
    EXPECT_NE(g->modeLevelsData[0].levels[0].stars, second.stars);
    // The path is a static setting that outlives this runtime, so it is put back for the tests
    // that follow.
    engine::Application::SetPersistentDataPath({});
}

TEST(Game, AuthoredStarListsOfAnotherLengthAreAnErrorAndStillHoldThreeFlags) {
    engine::Runtime rt(engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/saves/assets"});
    std::vector<engine::AssetError> errors;
    rt.sceneManager().LoadSceneNow("short-stars", errors);
    // The wrong length is reported as an error, yet the scene is still built and can be looked at
    // below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].ToString().find("expected 3 true/false flags, found 1"), std::string::npos) << errors[0].ToString();
    ASSERT_TRUE(Game::instance());
    // The one authored flag is kept and the rest are filled with false, so code that reads three
    // stars can rely on three.
    EXPECT_EQ(*Game::instance()->modeLevelsData[0].levels[0].stars, (std::vector<bool>{true, false, false}));
}

}  // namespace
