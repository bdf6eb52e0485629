/*
 * Carries out a level's outcomes as free functions over state shared by the whole program: whether
 * pausing is allowed, whether play is paused, which player is watched and which respawn is
 * waiting. Outcomes start with LockPlay, which resumes time and turns input off. A watched
 * player's death leads to Respawn, which either fails the level or starts a delayed PutBack that
 * gives control back. Because this state outlives a scene, LockPlay also clears a pause before
 * Restart loads the scene again.
 */
#include "game/flow/LevelOutcomeStubs.h"

#include "game/assist/AssistSettings.h"
#include "game/flow/Game.h"
#include "game/flow/Level.h"
#include "game/flow/LevelAnalytics.h"
#include "game/flow/LevelScore.h"
#include "game/ghost/GhostRecorder.h"
#include "game/player/Player.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Sequence.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit::LevelOutcomes {

namespace {

bool s_canPause = false;
bool s_paused = false;
engine::Ref<Player> s_watched;
// Belongs to the player in s_watched; the two must change together, or the listener could not be
// removed from the right player.
engine::ListenerId s_dieListener = 0;
engine::SequenceId s_respawn = 0;

void StopClock() {
    if (LevelScore* score = LevelScore::instance()) score->stopTime = true;
}

}  // namespace

void LockPlay() {
    // Resuming goes through Pause so that the time scale is restored along with the flag.
    Pause(false);
    s_canPause = false;
    Level* level = Level::instance();
    Player* player = level ? level->player() : nullptr;
    if (player && player->inputs()) player->inputs()->SetEnabled(false);
}

void Finish() {
    engine::Log::Info("level finished");
    LockPlay();
    StopClock();
    GhostRecorder::OnLevelFinished();
    // Opened before Consolidate, which saves, so the stored progress includes the next level.
    if (Game* game = Game::instance()) game->UnlockNextLevel();
    if (LevelScore* score = LevelScore::instance()) score->Consolidate();
    SendLevelEvents("_levelcomplete_");
}

void Exit() {
    engine::Log::Info("level exit requested; no scene loader yet, staying in the scene");
    LockPlay();
}

void ExitToLevelSelection() {
    Exit();
    Game* game = Game::instance();
    // With 4 tutorial levels only index 3 or above changes the mode.
    if (game && game->CurrentMode == TUTORIAL &&
        game->GetCurrentLevelIndex() >= static_cast<int>(game->Currentlevels().size()) - 1)
        game->CurrentMode = STARTER;
}

void SkipLevel() {
    if (Game* game = Game::instance()) game->UnlockNextLevel();
    ExitToLevelSelection();
}

void FailedLevel() {
    engine::Log::Info("level failed");
    LockPlay();
    StopClock();
    if (LevelScore* score = LevelScore::instance()) score->Consolidate();
    SendLevelEvents("_levelfailed_");
}

void PutBack(bool consumeRetries) {
    Game* game = Game::instance();
    // The retry is spent here and not when the respawn is requested, so a respawn replaced during
    // its wait costs nothing: two quick requests at 3 retries leave 2.
    if (consumeRetries && game) game->SetRetries(game->retries() - 1);
    Level* level = Level::instance();
    Player* player = level ? level->player() : nullptr;
    if (!player) return;
    player->Respawn();
    if (player->inputs()) player->inputs()->SetEnabled(true);
    // Pausing is allowed again only once a player is back with its input on.
    s_canPause = true;
}

// The death is still being handled when the die event is raised (the player enters its dying
// state right after), so the put-back waits.
engine::Sequence RespawnRoutine(bool consumeRetries) {
    co_await engine::WaitForSeconds{k_respawnDelay};
    PutBack(consumeRetries);
}

void Respawn(bool consumeRetries) {
    LockPlay();
    Game* game = Game::instance();
    // Checked before anything is scheduled. With 1 retry left the player still returns and the
    // count drops to 0; the next death fails the level.
    if (consumeRetries && game && game->retries() == 0) {
        engine::Log::Info("game over");
        FailedLevel();
        return;
    }
    Level* level = Level::instance();
    // The level hosts the waiting sequence. Without it the put-back runs at once and, finding no
    // player, only spends the retry.
    if (!level) {
        PutBack(consumeRetries);
        return;
    }
    // One put-back may wait at a time, otherwise two would each spend a retry.
    if (s_respawn) level->StopSequence(s_respawn);
    s_respawn = level->StartSequence(RespawnRoutine(consumeRetries));
}

void Restart() {
    LockPlay();
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (!runtime) return;
    const std::string scene = runtime->activeScene().name();
    engine::Log::Info("restarting " + scene);
    runtime->sceneManager().LoadScene(scene);
}

void Pause(bool value) {
    // Repeated calls change nothing, so the time scale is set only on a real change. Resuming is
    // not subject to s_canPause; only pausing is.
    if (value == s_paused) return;
    if (!value) {
        s_paused = false;
        engine::Time::SetTimeScale(AssistSettings::PlayTimeScale());
        return;
    }
    if (!s_canPause) return;
    s_paused = true;
    engine::Time::SetTimeScale(0);
    engine::Log::Info("Pause");
}

bool canPause() { return s_canPause; }
void SetCanPause(bool value) { s_canPause = value; }
bool paused() { return s_paused; }

void WatchPlayer(Player& player) {
    // Watching the same player twice would add a second listener, and one death would then request
    // two respawns.
    if (s_watched.get() == &player) return;
    if (Player* old = s_watched.get()) old->playerEvents.OnDie.RemoveListener(s_dieListener);
    s_watched.Reset(&player);
    s_dieListener = player.playerEvents.OnDie.AddListener(player, [] { Respawn(true); });
}

}  // namespace KESTRELBAY::StrideKit::LevelOutcomes
