// The level's outcome sequences in the shipped gameplay scene: finishing, leaving, failing,
// respawning with its fades, game over, restarting and pausing.

#include "LevelTestSupport.h"

#include "game/flow/Fader.h"
#include "game/flow/GameLoader.h"
#include "game/flow/Level.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelFailed.h"
#include "game/flow/LevelFinisher.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelRespawner.h"
#include "game/player/Player.h"
#include "game/ui/UIAnimator.h"

#include "engine/assets/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"

namespace levelflow {
namespace {

// Loads the gameplay scene for a chosen mode and level and collects the scene's single objects for
// the tests. The pointers belong to the latest load, so a test that loads again must go through
// LoadGameplay to refresh them.
class LevelOutcomeTest : public LevelFlowScene {
protected:
    void LoadGameplay(Modes mode, int level) {
        std::vector<engine::AssetError> errors;
        // Loaded ahead of the scene. Its errors are cleared on the next line, so only the scene's
        // own count as failures.
        rt.assets().Load("settings/ExecutionOrder.json", errors);
        errors.clear();
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow("gameplay", errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        game = Game::instance();
        saver = GameSaver::instance();
        ASSERT_TRUE(game && saver);
        // The mode and level are set before the first frame runs, so what starts in that frame
        // already finds them.
        Choose(mode, level);
        Frames(1);
        score = LevelScore::instance();
        finisher = LevelFinisher::instance();
        respawner = LevelRespawner::instance();
        pauser = LevelPauser::instance();
        controller = rt.FindFirstObjectOfType<LevelController>();
        ASSERT_TRUE(score && finisher && respawner && pauser && controller);
    }
    // Asks the level each time instead of keeping a pointer, so it also holds after another load.
    Player* ThePlayer() { return Level::instance()->player(); }

    LevelFinisher* finisher = nullptr;
    LevelRespawner* respawner = nullptr;
    LevelPauser* pauser = nullptr;
    LevelController* controller = nullptr;
};

TEST_F(LevelOutcomeTest, FinishingShowsThePanelThenRecordsOpensTheNextLevelAndSaves) {
    struct Case {
        const char* what;
        bool unlockNextLevel;
        int level;
        bool nextOpen;  // level 1 afterwards
    };
    for (const Case c : {Case{"opens the next level", true, 0, true}, Case{"saves but opens nothing", false, 0, false},
                         Case{"last level: nothing to open, still saves", true, 1, false}}) {
        SCOPED_TRACE(c.what);
        LoadGameplay(TUTORIAL, c.level);
        for (int m = 0; m < 4; ++m) saver->Delete(m);
        // Chosen again after the slots are deleted: the first check below reads the tutorial slot
        // before the finish has saved, so there must be one by then.
        Choose(TUTORIAL, c.level);
        // Locked by hand in each case, so an open level 1 afterwards can only come from the
        // finisher.
        game->Currentlevels()[1].locked = true;
        finisher->unlockNextLevel = c.unlockNextLevel;
        score->SetCoins(2);
        LogCapture log;
        controller->Finish();
        EXPECT_TRUE(finisher->CompletePanel->sceneObject().activeSelf());
        EXPECT_TRUE(finisher->CompletePanel->shown());
        EXPECT_FALSE(pauser->canPause);
        EXPECT_TRUE(score->stopTime);
        // The two waits straddle the finisher's delay: nothing is recorded after 0.5 s, and
        // everything is after 1.1 s.
        Seconds(0.5f);
        EXPECT_EQ(saver->Load(TUTORIAL)->levels[static_cast<std::size_t>(c.level)].coins, 0) << "not yet";
        Seconds(0.6f);
        const auto slot = saver->Load(TUTORIAL);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->levels[static_cast<std::size_t>(c.level)].coins, 2);
        // The slot is checked as well as the memory, because the next level has to be opened
        // before the save is written.
        EXPECT_EQ(!slot->levels[1].locked, c.nextOpen) << "the save holds what was opened";
        EXPECT_EQ(!game->Currentlevels()[1].locked, c.nextOpen);
        const std::string n = std::to_string(c.level);
        // Two events are expected for each finish, and their names differ only by the space before
        // the number.
        EXPECT_EQ(log.Events(), (std::vector<std::string>{"TUTORIAL_levelcomplete_" + n, "TUTORIAL_levelcomplete_ " + n}));
    }
}

TEST_F(LevelOutcomeTest, LeavingTheLastTutorialLevelGoesOnIntoStarterWithItsOwnSlotLoaded) {
    LoadGameplay(TUTORIAL, 0);
    GameData starter = GameData::Create(ModeText(STARTER), false);
    starter.retries = 7;
    // Stored before the player leaves, so the 7 retries can only turn up in the game if this slot
    // is really loaded.
    saver->Save(starter, STARTER);
    controller->ExitToLevelSelection(true);
    EXPECT_EQ(game->CurrentMode, TUTORIAL) << "an earlier tutorial level stays in the tutorial";
    EXPECT_EQ(game->dataIndex(), 0);

    // Level 1 is the last of the tutorial's levels, which is what makes leaving it move on to the
    // next mode.
    LoadGameplay(TUTORIAL, 1);
    controller->ExitToLevelSelection(true);
    EXPECT_EQ(game->CurrentMode, STARTER);
    EXPECT_EQ(game->dataIndex(), 1) << "slot n holds mode n";
    EXPECT_EQ(game->retries(), 7);
    // The next save lands in STARTER's slot, and the tutorial's is untouched.
    const auto tutorialBefore = saver->Load(TUTORIAL);
    game->RequestSaving();
    EXPECT_EQ(saver->Load(TUTORIAL)->updatedAt, tutorialBefore->updatedAt);
    EXPECT_EQ(saver->Load(STARTER)->ModeName, "STARTER");
    Seconds(1.1f);
    EXPECT_TRUE(GameLoader::instance()->isLoading()) << "on its way to the level selection";
}

TEST_F(LevelOutcomeTest, ARespawnFromTheUiNeverSpendsARetryAndARepeatedDeathSpendsOne) {
    LoadGameplay(STARTER, 0);
    const int retries = game->retries();
    // Far from the respawn point, with the camera following there.
    Player* player = ThePlayer();
    const engine::Vector3 start = player->transform().position();
    player->transform().SetPosition(start + engine::Vector3{0, 0, 40});
    // Gives the camera time to catch up, so the distance measured next is its usual following
    // distance.
    Seconds(2);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const float following = engine::Vector3::Distance(camera->transform().position(), player->transform().position());
    // False means that no retry is spent; the second half of the test passes true.
    controller->Respawn(false);
    // 1 s, then the fade out: put back once the screen is dark.
    for (int i = 0; i < 240 && engine::Vector3::Distance(player->transform().position(), start) > 1.f; ++i) Frames(1);
    // One more frame, so the camera has also moved before its distance is measured.
    Frames(1);
    EXPECT_LT(engine::Vector3::Distance(player->transform().position(), start), 1.f);
    // A camera left behind would be about 40 units off, far outside the tolerance of 3.
    EXPECT_NEAR(engine::Vector3::Distance(camera->transform().position(), player->transform().position()), following, 3.f)
        << "the camera cuts to the respawn point instead of gliding back";
    Seconds(3);
    EXPECT_EQ(game->retries(), retries) << "a UI respawn is free";
    EXPECT_TRUE(pauser->canPause);

    // A second death while the screen fades out starts over: one retry for the two.
    ThePlayer()->Die();
    // Past the first second of waiting and into the fade out, so the next request meets a respawn
    // already under way.
    Seconds(1.5f);
    EXPECT_GT(Fader::instance()->alpha(), 0.f) << "fading out";
    // Takes the place of the respawn that the death began. If both ran to their end, two retries
    // would be gone.
    controller->Respawn(true);
    Seconds(6);
    EXPECT_EQ(game->retries(), retries - 1);
    EXPECT_LE(Fader::instance()->alpha(), 0.f) << "faded in again";
    EXPECT_TRUE(ThePlayer()->inputs()->enabled());
}

TEST_F(LevelOutcomeTest, GameOverStopsThePlayerWhereItIsAndFailsFiveSecondsLater) {
    LoadGameplay(TUTORIAL, 0);
    // With no retries left, the next death ends the game instead of leading to a respawn.
    game->SetRetries(0);
    Player* player = ThePlayer();
    // Moved down to y = -5 before dying, so a player that was still falling would drift away from
    // the spot recorded below.
    player->transform().SetPosition({0, -5, 0});
    player->Die();
    Frames(2);
    EXPECT_TRUE(respawner->gameOver());
    const engine::Vector3 at = player->transform().position();
    // 4.5 s is still inside the five-second delay and the panel stays hidden; one second more
    // passes it.
    Seconds(4.5f);
    EXPECT_LT(engine::Vector3::Distance(player->transform().position(), at), 0.01f) << "no endless fall";
    EXPECT_FALSE(LevelFailed::instance()->FailedPanel->sceneObject().activeSelf());
    Seconds(1);
    EXPECT_TRUE(LevelFailed::instance()->FailedPanel->sceneObject().activeSelf());
    // The count stays at 0 and does not go below it.
    EXPECT_EQ(game->retries(), 0);
}

TEST_F(LevelOutcomeTest, PauseStopsTimeShowsTheMenuAndCountsEveryPause) {
    LoadGameplay(TUTORIAL, 0);
    UIAnimator* menu = pauser->pauseScreen.get();
    ASSERT_NE(menu, nullptr);
    int paused = 0, resumed = 0;
    pauser->OnPause.AddListener([&] { ++paused; });
    pauser->OnUnpause.AddListener([&] { ++resumed; });
    Seconds(0.5f);
    const float clock = score->time();
    controller->Pause(true);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(menu->sceneObject().activeSelf());
    // Frames go on while the time scale is 0, so only the level's clock has to stand still.
    Seconds(1);
    EXPECT_EQ(score->time(), clock) << "the clock stops";
    controller->Pause(true);
    EXPECT_EQ(paused, 1) << "pausing twice is one pause";
    controller->Pause(false);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(menu->sceneObject().activeSelf());
    // Resuming when nothing is paused must not raise OnUnpause again.
    controller->Pause(false);
    EXPECT_EQ(resumed, 1);
    // A second full pause: the repeated calls above did not count, so the total is 2.
    controller->Pause(true);
    controller->Pause(false);
    EXPECT_EQ(pauser->pausesCounted(), 2) << "every pause reaches the interstitial's counter";

    // No pausing while play is locked (a respawn's fade, a panel).
    ThePlayer()->Die();
    // Still early in the respawn, so the pause request must be ignored and time keeps running.
    Seconds(0.2f);
    controller->Pause(true);
    EXPECT_FALSE(pauser->paused());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(LevelOutcomeTest, EscapePausesAndEscapeAgainResumesWithoutTheMenuAnsweringTheSamePress) {
    LoadGameplay(TUTORIAL, 0);
    Seconds(0.5f);
    auto& keys = engine::InputSystem::Get().keyboard();
    // Press and release get a frame each, so the input system sees one separate press for every
    // tap.
    auto tap = [&] {
        keys.SetKey(engine::Key::Escape, true);
        Frames(1);
        keys.SetKey(engine::Key::Escape, false);
        Frames(1);
    };
    tap();
    EXPECT_TRUE(pauser->paused()) << "Escape is also the menu's Cancel: the pause menu must not close at once";
    // Waits a little longer, in case the menu answers the press some frames late.
    Frames(30);
    EXPECT_TRUE(pauser->paused());
    tap();
    EXPECT_FALSE(pauser->paused());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(LevelOutcomeTest, RestartReloadsTheSceneThroughTheLoader) {
    LoadGameplay(ADVANCE, 0);
    // Marks the old scene's score, so a reload that kept it would show 4 coins instead of 0.
    score->SetCoins(4);
    controller->Restart();
    EXPECT_FALSE(pauser->canPause);
    Seconds(0.6f);
    GameLoader* loader = GameLoader::instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_TRUE(loader->isLoading());
    // A second request while the first load is running; it must neither start another load nor
    // prolong this one.
    loader->Reload();
    Seconds(2.5f);
    EXPECT_FALSE(loader->isLoading()) << "one load, not two";
    // Fetched anew, because the score pointer kept by the fixture belongs to the scene that was
    // replaced.
    ASSERT_NE(LevelScore::instance(), nullptr);
    EXPECT_EQ(LevelScore::instance()->coins(), 0) << "a fresh score";
    EXPECT_EQ(game->CurrentMode, ADVANCE);
}

}  // namespace
}  // namespace levelflow
