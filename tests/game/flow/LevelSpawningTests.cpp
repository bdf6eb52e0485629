// The gameplay scene's start: the level manager activates the chosen level and places the player, the
// level start opens play, and a death brings the player back to the level's start.

#include "LevelTestSupport.h"

#include "game/flow/GameLevelManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelReference.h"
#include "game/flow/LevelStarter.h"
#include "game/player/Player.h"

#include "engine/assets/SceneManager.h"
#include "engine/math/Quaternion.h"

namespace levelflow {
namespace {

class LevelSpawningTest : public LevelFlowScene {
protected:
    // Loads the gameplay scene; `beforeStart` runs after loading, before the first frame.
    template <class F>
    void LoadGameplay(Modes mode, int level, F beforeStart) {
        std::vector<engine::AssetError> errors;
        // The shipped start order (its other entries are not this test's concern).
        rt.assets().Load("settings/ExecutionOrder.json", errors);
        errors.clear();
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("gameplay", errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        game = Game::instance();
        saver = GameSaver::instance();
        manager = GameLevelManager::instance();
        ASSERT_TRUE(game && saver && manager);
        // The mode and level must be chosen before the first frame, because the level manager
        // activates the level and places the player in it.
        Choose(mode, level);
        // Runs last before that frame, so that changes to start points and manager settings take
        // effect and listeners catch events of the start.
        beforeStart();
        Frames(1);
        score = LevelScore::instance();
    }
    void LoadGameplay(Modes mode, int level) {
        LoadGameplay(mode, level, [] {});
    }
    engine::SceneObject* LevelObject(int mode, int level) const {
        return manager->Modes[static_cast<std::size_t>(mode)].GetCurrentLevel(level);
    }
    engine::Transform& StartPoint(int mode, int level) const {
        return *LevelObject(mode, level)->GetComponent<LevelReference>()->TransformReference();
    }
    // Null while there is no Level instance.
    Player* ThePlayer() const { return Level::instance() ? Level::instance()->player() : nullptr; }

    // Taken from the scene loaded last; LoadGameplay sets it again on each load.
    GameLevelManager* manager = nullptr;
};

TEST_F(LevelSpawningTest, ActivatesExactlyTheChosenLevelAndPutsThePlayerAtItsStart) {
    for (int mode = 0; mode < 4; ++mode) {
        for (int level = 0; level < 2; ++level) {
            SCOPED_TRACE(ModeText(mode) + " " + std::to_string(level));
            // A new capture for each of the eight loads, so that events of an earlier level do not
            // mix in.
            LogCapture log;
            LoadGameplay(static_cast<Modes>(mode), level);
            for (int m = 0; m < 4; ++m)
                for (int n = 0; n < 2; ++n)
                    EXPECT_EQ(LevelObject(m, n)->activeSelf(), m == mode && n == level) << m << " " << n;
            EXPECT_EQ(manager->currentModeNumber, mode);
            EXPECT_EQ(manager->currentLevelNumber, level);
            Player* player = ThePlayer();
            ASSERT_NE(player, nullptr);
            EXPECT_EQ(manager->currentPlayer.get(), &player->sceneObject());
            EXPECT_LT(engine::Vector3::Distance(player->transform().position(), StartPoint(mode, level).position()), 0.05f);
            // Each start logs two events, the second with a space before the level number.
            EXPECT_EQ(log.Events(), (std::vector<std::string>{ModeText(mode) + "_levelstart_" + std::to_string(level),
                                                             ModeText(mode) + "_levelstart_ " + std::to_string(level)}));
        }
    }
}

TEST_F(LevelSpawningTest, TheScenesPlayerKeepsItsRotationAndTheLevelStartOpensPlay) {
    int started = 0;
    LoadGameplay(ADVANCE, 1, [&] {
        // Turns the start point by 90 degrees, so that a rotation copied to the player would show
        // up far beyond the 0.1 limit.
        StartPoint(ADVANCE, 1).SetRotation(engine::Quaternion::Euler(0, 90, 0));
        LevelStarter::instance()->OnStart.AddListener([&] { ++started; });
    });
    Player* player = ThePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_LT(engine::Quaternion::Angle(player->transform().rotation(), engine::Quaternion::identity()), 0.1f)
        << "only the position is taken from the start point";
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(score->stopTime);
    EXPECT_TRUE(LevelPauser::instance()->canPause);
    EXPECT_TRUE(player->inputs()->enabled());
    EXPECT_TRUE(player->controller()->enabled());
    Seconds(1);
    // LoadGameplay's own frame already runs the clock, so 61 frames are counted: 1 s and 1/60 s.
    EXPECT_NEAR(score->time(), 1 + k_dt, 0.02f);
}

TEST_F(LevelSpawningTest, APlayerMadeFromTheTemplateReachesTheStartOneFrameLater) {
    LoadGameplay(STARTER, 1, [&] {
        // Makes the manager spawn a player of its own; the scene's player serves as the template
        // and stays inactive.
        manager->activateFromScene = false;
        StartPoint(STARTER, 1).SetRotation(engine::Quaternion::Euler(0, 90, 0));
    });
    EXPECT_FALSE(manager->player->activeSelf());
    engine::SceneObject* spawned = manager->currentPlayer.get();
    ASSERT_NE(spawned, nullptr);
    ASSERT_NE(spawned, manager->player.get());
    EXPECT_EQ(ThePlayer(), spawned->GetComponent<Player>()) << "the level finds the spawned player";
    const engine::Transform& start = StartPoint(STARTER, 1);
    // After the first frame the new player is still more than 10 units off; the next frame moves
    // it.
    EXPECT_GT(engine::Vector3::Distance(spawned->transform().position(), start.position()), 10) << "not yet";
    Frames(1);
    EXPECT_LT(engine::Vector3::Distance(spawned->transform().position(), start.position()), 0.05f);
    // Unlike the scene's own player, a spawned one takes the rotation of the start point too.
    EXPECT_LT(engine::Quaternion::Angle(spawned->transform().rotation(), start.rotation()), 0.1f);
}

TEST_F(LevelSpawningTest, ADeathSpendsARetryAndBringsThePlayerBackToTheLevelsStart) {
    LoadGameplay(STARTER, 1);
    Player* player = ThePlayer();
    ASSERT_NE(player, nullptr);
    const engine::Vector3 start = StartPoint(STARTER, 1).position();
    // Six units away from the start, so that the return within 0.1 can be told from never having
    // moved.
    player->transform().SetPosition(start + engine::Vector3{0, 0, 6});
    Frames(2);
    const int retries = game->retries();
    player->Die();
    Seconds(0.5f);
    EXPECT_FALSE(LevelPauser::instance()->canPause) << "play is locked while the player is down";
    EXPECT_FALSE(player->inputs()->enabled());
    EXPECT_EQ(game->retries(), retries) << "the retry is spent when the screen is dark";
    // 1 s before the fade, about 1 s of fading out.
    Seconds(1.6f);
    // 2.1 s after the death: past the 1 s wait and about 1 s of fading out, so the retry is spent
    // and the player is back.
    EXPECT_EQ(game->retries(), retries - 1);
    EXPECT_LT(engine::Vector3::Distance(player->transform().position(), start), 0.1f);
    EXPECT_TRUE(player->isAlive());
    EXPECT_FALSE(player->inputs()->enabled()) << "input returns when the screen is clear again";
    // 0.5 s, then about 1 s of fading in.
    Seconds(1.6f);
    // 3.7 s after the death: the screen is clear at about 3.5 s, from 1 s and 1 s, then 0.5 s and
    // 1 s.
    EXPECT_TRUE(player->inputs()->enabled());
    EXPECT_TRUE(LevelPauser::instance()->canPause);
}

TEST_F(LevelSpawningTest, ADeathWithoutRetriesFailsTheLevelAndRecordsTheRun) {
    LoadGameplay(TUTORIAL, 1);
    game->SetRetries(0);
    score->SetCoins(4);
    Seconds(2);
    // Starts after the level start events, so the list stays empty until the failure.
    LogCapture log;
    ThePlayer()->Die();
    Seconds(1.f);
    EXPECT_TRUE(score->stopTime);
    EXPECT_TRUE(log.Events().empty()) << "the failure follows 5 s after the last death";
    // Brings the time since the death to 6.5 s, past the 5 s wait.
    Seconds(5.5f);
    // Stays at zero rather than going negative.
    EXPECT_EQ(game->retries(), 0);
    EXPECT_FALSE(ThePlayer()->isAlive());
    const auto slot = saver->Load(TUTORIAL);
    ASSERT_TRUE(slot);
    // A failed run is recorded as well, so its coins reach the slot.
    EXPECT_EQ(slot->levels[1].coins, 4);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"TUTORIAL_levelfailed_1", "TUTORIAL_levelfailed_ 1"}));
}

TEST_F(LevelSpawningTest, OnlyALockedNextLevelIsToUnlock) {
    LoadGameplay(TUTORIAL, 0);
    EXPECT_TRUE(manager->IsLevelToUnlock());
    // Opens level 1 in memory only; the manager reads the list of the Game, not the slot.
    game->Currentlevels()[1].locked = false;
    EXPECT_FALSE(manager->IsLevelToUnlock());
    manager->currentLevelNumber = 1;
    EXPECT_FALSE(manager->IsLevelToUnlock()) << "the last level has no next one";
}

}  // namespace
}  // namespace levelflow
