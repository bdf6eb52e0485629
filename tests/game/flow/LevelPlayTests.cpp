// A level of the gameplay scene played headless through its recorded input: coins and stars go to the
// score, a hazard hurts, the end trigger finishes the level and the slot keeps the bests of every run.

#include "LevelTestSupport.h"

#include "game/flow/LevelEndTrigger.h"
#include "game/objects/Star.h"
#include "game/player/Player.h"

#include "engine/assets/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"

namespace levelflow {
namespace {

const std::string k_replay = std::string(STRIDE_DEFAULT_ASSET_DIR) + "/replays/gameplay-tutorial-0.json";

// Plays the shipped gameplay scene instead of one built by MakeGame, so game and saver are looked
// up after the load.
class LevelPlayTest : public LevelFlowScene {
protected:
    // The replay runs in the input system reached through Get, not in the fixture, so it is
    // stopped here before the data directory goes.
    void TearDown() override {
        engine::InputSystem::Get().StopReplay();
        LevelFlowScene::TearDown();
    }
    // Loads the gameplay scene with TUTORIAL level 0 chosen (the Game of an earlier load stays).
    void LoadTutorial0() {
        std::vector<engine::AssetError> errors;
        rt.assets().Load("settings/ExecutionOrder.json", errors);
        // Problems of the start order settings are dropped, so that only errors of the scene
        // itself fail the test.
        errors.clear();
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("gameplay", errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        game = Game::instance();
        saver = GameSaver::instance();
        ASSERT_TRUE(game && saver);
        // A second load in the same test finds the slot already loaded and only picks the level;
        // the progress in memory carries on from the first run.
        if (!game->hasLoadedSlot()) Choose(TUTORIAL, 0);
        game->CurrentMode = TUTORIAL;
        game->CurrentLevelNumber = 0;
        player = rt.FindFirstObjectOfType<Player>();
        ASSERT_NE(player, nullptr);
    }
    // Plays the recorded run to its end, `idle` seconds after the level starts.
    void PlayRecording(float idle = 0) {
        Frames(1);
        score = LevelScore::instance();
        ASSERT_NE(score, nullptr);
        Seconds(idle);
        std::vector<engine::AssetError> errors;
        auto loaded = engine::Replay::Load(k_replay, errors);
        ASSERT_NE(loaded, nullptr);
        engine::Replay& replay = engine::InputSystem::Get().StartReplay(std::move(loaded));
        // StartReplay takes the recording over and hands back a reference to poll. The cap of
        // 100000 frames, about 28 minutes of play at 60 per second, ends the loop if the recording
        // never finishes.
        for (int i = 0; i < 100000 && !replay.finished(); ++i) Frames(1);
    }
    LevelEndTrigger* End() const {
        engine::SceneObject* root = rt.FindObjectByName("TUTORIAL Level 0");
        return root ? root->GetComponentInChildren<LevelEndTrigger>() : nullptr;
    }

    // Belongs to the scene loaded last, so LoadTutorial0 looks it up anew each time.
    Player* player = nullptr;
};

TEST_F(LevelPlayTest, TheRecordedRunCollectsEverythingClearsTheHazardAndFinishes) {
    LoadTutorial0();
    std::vector<int> coins;
    std::vector<std::vector<bool>> stars;
    int hurt = 0, died = 0;
    Frames(1);
    score = LevelScore::instance();
    score->OnCoinsSet.AddListener([&](int c) { coins.push_back(c); });
    score->OnStarsSet.AddListener([&](const std::vector<bool>& s) { stars.push_back(s); });
    player->playerEvents.OnHurt.AddListener([&] { ++hurt; });
    player->playerEvents.OnDie.AddListener([&] { ++died; });
    // Capturing starts after the first frame, when the level start events are already logged, so
    // only the two finish events are expected below.
    LogCapture log;
    PlayRecording();

    EXPECT_EQ(coins, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(stars, (std::vector<std::vector<bool>>{{true, false, false}, {true, true, false}, {true, true, true}}));
    EXPECT_EQ(hurt, 0) << "jumped over the hazard";
    EXPECT_EQ(died, 0);
    EXPECT_EQ(player->health()->current(), 3);
    ASSERT_NE(End(), nullptr);
    EXPECT_TRUE(End()->triggered());
    EXPECT_TRUE(score->stopTime);
    EXPECT_FALSE(player->inputs()->enabled()) << "play is locked after the finish";
    EXPECT_GT(score->time(), 5);
    EXPECT_TRUE(game->modeLevelsData[TUTORIAL].levels[0].locked == false);
    EXPECT_FALSE(game->modeLevelsData[TUTORIAL].levels[1].locked) << "finishing opens the next level";
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"TUTORIAL_levelcomplete_0", "TUTORIAL_levelcomplete_ 0"}));

    const auto slot = saver->Load(TUTORIAL);
    ASSERT_TRUE(slot);
    ASSERT_GE(slot->levels.size(), 2u);
    EXPECT_EQ(slot->levels[0].coins, 3);
    EXPECT_EQ(*slot->levels[0].stars, (std::vector<bool>{true, true, true}));
    // Exact equality holds because the clock is stopped at the finish and a first run's time is
    // the best.
    EXPECT_EQ(slot->levels[0].time, score->time());
    EXPECT_FALSE(slot->levels[1].locked);
}

TEST_F(LevelPlayTest, ALaterSlowerRunKeepsTheBestsAndTheStarsAreGoneFromTheCourse) {
    LoadTutorial0();
    PlayRecording();
    // Copied out, because the next load brings a new score object.
    const float best = score->time();
    ASSERT_EQ(score->coins(), 3);

    // The same course again, started two seconds late: the collected stars remove themselves.
    LoadTutorial0();
    PlayRecording(2);
    EXPECT_EQ(rt.FindFirstObjectOfType<Star>(), nullptr) << "every star was taken before";
    EXPECT_EQ(score->coins(), 3);
    // The clock runs during the idle time, so the same input ends 120 frames later; the tolerance
    // is three frames.
    EXPECT_NEAR(score->time(), best + 2, 0.05f);
    const auto slot = saver->Load(TUTORIAL);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->levels[0].time, best);
    EXPECT_EQ(slot->levels[0].coins, 3);
    EXPECT_EQ(*slot->levels[0].stars, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace levelflow
