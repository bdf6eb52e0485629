// The run's score: clock, coins and stars, shared star flags with the level's progress, and the
// consolidation that records the bests and writes the slot.

#include "LevelTestSupport.h"

#include "game/flow/LevelController.h"

namespace levelflow {
namespace {

// Drives LevelScore without a scene file: each run gets a fresh score object, while the Game and
// its progress stay.
class LevelScoreTest : public LevelFlowScene {
protected:
    // A run of level `level` of `mode` that lasts `seconds` and collects `coins`. The progress in memory
    // carries over from run to run, as between level cards.
    void Run(Modes mode, int level, float seconds, int coins) {
        // Replacing the scene ends the previous run; the Game is kept across it, so what that run
        // left in memory is what the next one starts from.
        rt.ReplaceActiveScene("level", -1);
        // The mode card loads the slot once; the level cards only pick a level.
        if (!game->hasLoadedSlot() || game->dataIndex() != mode) Choose(mode, level);
        game->CurrentMode = mode;
        game->CurrentLevelNumber = level;
        // The score loads in its first frame and its clock stands still until stopTime is cleared,
        // so that frame adds nothing to the measured seconds.
        MakeScore();
        Frames(1);
        score->stopTime = false;
        Seconds(seconds);
        score->stopTime = true;
        score->SetCoins(coins);
    }
    // The progress held in memory, which can differ from the slot on disk until a consolidation.
    GameLevel& Level(Modes mode, int n) { return game->modeLevelsData[mode].levels[static_cast<std::size_t>(n)]; }
};

TEST_F(LevelScoreTest, ConsolidationKeepsTheBestTimeAndCoinsAndWritesThemToTheSlot) {
    MakeGame();
    struct Case {
        float seconds;
        int coins;
        // The bests expected after this run. Time and coins are judged apart: after the second run
        // they are 42.5 s from the first and 14 coins from the second, and the third lowers the
        // time to 30 s but its 8 coins leave 14 standing.
        float bestTime;
        int bestCoins;
    };
    // First completion, slower with more coins, faster with fewer coins.
    const Case cases[] = {{42.5f, 12, 42.5f, 12}, {50.f, 14, 42.5f, 14}, {30.f, 8, 30.f, 14}};
    Choose(STARTER, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        Run(STARTER, 1, c.seconds, c.coins);
        score->Consolidate();
        // The tolerance is a little over one frame of 1/60 s.
        EXPECT_NEAR(Level(STARTER, 1).time, c.bestTime, 0.02f);
        EXPECT_EQ(Level(STARTER, 1).coins, c.bestCoins);
        auto slot = saver->Load(STARTER);
        ASSERT_TRUE(slot);
        ASSERT_GE(slot->levels.size(), 2u);
        EXPECT_NEAR(slot->levels[1].time, c.bestTime, 0.02f);
        EXPECT_EQ(slot->levels[1].coins, c.bestCoins);
    }
    // Nothing reached the other slots.
    auto tutorial = saver->Load(TUTORIAL);
    ASSERT_TRUE(tutorial);
    for (const auto& l : tutorial->levels) EXPECT_EQ(l.coins, 0);
}

TEST_F(LevelScoreTest, AStarCollectedInARunIsTheLevelsAtOnceAndStaysCollectedNextTime) {
    MakeGame();
    Run(TUTORIAL, 2, 1, 0);
    std::vector<std::vector<bool>> raised;
    score->OnStarsSet.AddListener([&](const std::vector<bool>& s) { raised.push_back(s); });
    score->CollectStar(1);
    EXPECT_EQ(raised, (std::vector<std::vector<bool>>{{false, true, false}}));
    EXPECT_EQ(*Level(TUTORIAL, 2).stars, (std::vector<bool>{false, true, false})) << "in the progress at once";
    EXPECT_FALSE(saver->Load(TUTORIAL)->levels[2].stars->at(1)) << "no save without a consolidation";

    // Leaving without finishing, then playing the level again: the star starts collected.
    Run(TUTORIAL, 2, 1, 0);
    // Run found the mode's slot loaded and did not read it again; a reload would bring back the
    // slot's flag, which is still false.
    EXPECT_EQ(score->stars(), (std::vector<bool>{false, true, false}));
    score->CollectStar(2);
    score->Consolidate();
    const auto slot = saver->Load(TUTORIAL);
    // The star of the abandoned run is saved together with this one.
    EXPECT_EQ(*slot->levels[2].stars, (std::vector<bool>{false, true, true}));
    // Consolidation copies: a later star of the same run is not the level's until the next one.
    score->CollectStar(0);
    EXPECT_FALSE(Level(TUTORIAL, 2).stars->at(0));
}

TEST_F(LevelScoreTest, ConsolidatingTutorialLevelFourOpensStarter) {
    MakeGame();
    struct Case {
        Modes mode;
        int level;
        bool opensStarter;
    };
    // The case that opens STARTER comes last, because the cases share the slots and the mode stays
    // open once saved so.
    for (const Case c : {Case{TUTORIAL, 3, false}, Case{STARTER, 4, false}, Case{TUTORIAL, 4, true}}) {
        SCOPED_TRACE(ModeText(c.mode) + " " + std::to_string(c.level));
        Choose(c.mode, c.level);
        Run(c.mode, c.level, 2, 1);
        score->Consolidate();
        EXPECT_EQ(!saver->Load(STARTER)->isThisModeLocked, c.opensStarter);
    }
}

TEST_F(LevelScoreTest, WithoutGameTheScoreRunsAndRecordsNothing) {
    int loaded = 0;
    // The listener is added before the first frame, because OnScoreLoaded is raised in it.
    MakeScore().OnScoreLoaded.AddListener([&] { ++loaded; });
    Frames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(score->level(), nullptr);
    score->stopTime = false;
    Seconds(1);
    score->CollectStar(0);
    score->Consolidate();
    EXPECT_NEAR(score->time(), 1, 0.02f);
    EXPECT_EQ(score->stars(), (std::vector<bool>{true, false, false}));
    // SetUp emptied the data directory, so a save file here could only come from this run.
    EXPECT_FALSE(std::filesystem::exists(engine::Application::persistentDataPath() / "save_0.json"));
}

TEST_F(LevelScoreTest, TheClockRunsOnlyWhileStartedAndNotPaused) {
    MakeGame();
    Choose(TUTORIAL, 0);
    MakeScore();
    Seconds(1);
    EXPECT_EQ(score->time(), 0) << "stopped until the level start";
    score->stopTime = false;
    Seconds(1);
    engine::Time::SetTimeScale(0);
    Seconds(1);
    engine::Time::SetTimeScale(1);
    Seconds(0.5f);
    // One second at scale 1 and half a second after the pause count; the second at scale 0 adds
    // nothing.
    EXPECT_NEAR(score->time(), 1.5f, 0.02f);
}

TEST_F(LevelScoreTest, ResetStartsTheRunOverFromTheLevelsStars) {
    MakeGame();
    Run(TUTORIAL, 1, 2, 7);
    score->CollectStar(0);
    *Level(TUTORIAL, 1).stars = {false, false, true};
    std::vector<int> coins;
    score->OnCoinsSet.AddListener([&](int c) { coins.push_back(c); });
    // Reset raises OnCoinsSet once with 0 and takes the stars from the level; the 7 coins and 2
    // seconds of the run are gone.
    score->Reset();
    EXPECT_EQ(score->time(), 0);
    EXPECT_EQ(coins, std::vector<int>{0});
    EXPECT_EQ(score->stars(), (std::vector<bool>{false, false, true}));
    score->CollectStar(1);
    EXPECT_FALSE(Level(TUTORIAL, 1).stars->at(1)) << "a reset run works on a copy";
}

TEST_F(LevelScoreTest, TheControllerAddsCoinsAndShowsTheCollectedStars) {
    MakeGame();
    Run(TUTORIAL, 0, 0, 0);
    auto& controller = rt.CreateObject("Controller").AddComponent<LevelController>();
    std::vector<engine::SceneObject*> decorations;
    for (int i = 0; i < 3; ++i) {
        decorations.push_back(&rt.CreateObject("Star" + std::to_string(i)));
        controller.starsAnimations[static_cast<std::size_t>(i)].Reset(decorations.back());
    }
    // Star 1 is not collected below, so its decoration starts active to show that StarsAnimations
    // also turns decorations off.
    decorations[1]->SetActive(true);
    std::vector<int> coins;
    score->OnCoinsSet.AddListener([&](int c) { coins.push_back(c); });
    controller.AddCoins(5);
    controller.AddCoins(5);
    // The event carries the new total, not the amount added.
    EXPECT_EQ(coins, (std::vector<int>{5, 10}));
    controller.CollectStar(0);
    controller.CollectStar(2);
    controller.StarsAnimations();
    EXPECT_TRUE(decorations[0]->activeSelf());
    EXPECT_FALSE(decorations[1]->activeSelf());
    EXPECT_TRUE(decorations[2]->activeSelf());
    controller.ConsolidateScore();
    EXPECT_EQ(saver->Load(TUTORIAL)->levels[0].coins, 10);
}

}  // namespace
}  // namespace levelflow
