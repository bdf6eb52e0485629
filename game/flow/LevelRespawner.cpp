/*
 * Runs the sequences that follow a death or a restart request. Watch connects the current player's
 * OnDie to Die, which enters Respawn; that starts Routine, which hands over to GameOverRoutine or,
 * once the screen has faded out, to RespawnRoutine. Respawn and Restart both raise m_request and
 * stop the running sequences before starting their own. The fade callbacks captured the number
 * they were made with and compare it before acting, so an overtaken request cannot finish late.
 */
#include "game/flow/LevelRespawner.h"

#include "engine/assets/Schema.h"

#include "game/camera/PlayerCamera.h"
#include "game/flow/Fader.h"
#include "game/flow/Game.h"
#include "game/flow/GameLoader.h"
#include "game/flow/Level.h"
#include "game/flow/LevelFailed.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelScore.h"
#include "game/player/Player.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/CharacterController.h"

namespace KESTRELBAY::StrideKit {

namespace {
Player* CurrentPlayer() {
    Level* level = Level::instance();
    return level ? level->player() : nullptr;
}
}  // namespace

void LevelRespawner::Start() {
    // The transform passed in is ignored; the player is looked up again through Level. Watch also
    // runs directly below for a player that already exists, and drops the repeat if both name the
    // same one.
    m_referenceListener = Player::playerReference.AddListener(*this, [this](engine::Transform&) { Watch(CurrentPlayer()); });
    std::vector<PlayerCamera*> cameras;
    engine::Runtime::Current().FindObjectsOfType(cameras);
    m_cameras.clear();
    for (PlayerCamera* c : cameras) m_cameras.emplace_back(c);
    Watch(CurrentPlayer());
}

void LevelRespawner::OnDisable() {
    // An id of 0 means no listener is held, so a second call removes nothing.
    if (m_referenceListener) Player::playerReference.RemoveListener(m_referenceListener);
    m_referenceListener = 0;
}

void LevelRespawner::Watch(Player* player) {
    // One listener per player: a second would only restart the same sequence.
    if (!player || m_watched.get() == player) return;
    m_watched.Reset(player);
    player->playerEvents.OnDie.AddListener(this, &LevelRespawner::Die);
}

void LevelRespawner::ResetCameras() {
    for (auto& c : m_cameras)
        if (PlayerCamera* camera = c.get()) camera->Reset();
}

void LevelRespawner::Respawn(bool consumeRetries) {
    ++m_request;
    StopAllSequences();
    StartSequence(Routine(consumeRetries));
}

void LevelRespawner::Restart() {
    ++m_request;
    StopAllSequences();
    StartSequence(RestartRoutine());
}

engine::Sequence LevelRespawner::Routine(bool consumeRetries) {
    LevelPauser::LockPlay();
    Game* game = Game::instance();
    // With one retry left the check passes and RespawnRoutine brings the count to 0; the next
    // death then ends the game. Without a Game there is no count and the respawn goes ahead.
    if (consumeRetries && game && game->retries() <= 0) {
        StartSequence(GameOverRoutine());
        co_return;
    }
    co_await engine::WaitForSeconds{respawnFadeOutDelay};
    if (Fader* fader = Fader::instance()) {
        fader->FadeOut([this, consumeRetries, request = m_request] {
            if (request == m_request) StartSequence(RespawnRoutine(consumeRetries));
        });
    } else {
        StartSequence(RespawnRoutine(consumeRetries));
    }
}

engine::Sequence LevelRespawner::RespawnRoutine(bool consumeRetries) {
    // The retry is spent after the fade-out, not in Routine, so a request replaced during the
    // delay costs nothing.
    if (consumeRetries)
        if (Game* game = Game::instance()) game->SetRetries(game->retries() - 1);
    Player* player = CurrentPlayer();
    if (player) player->Respawn();
    // Must follow the player's respawn, because the cameras cut to where the player now stands.
    ResetCameras();
    OnRespawn.Invoke();
    co_await engine::WaitForSeconds{respawnFadeInDelay};
    // May run from the fader after this sequence has ended, so it checks the request number and
    // looks up the pauser and player afresh.
    auto resume = [this, request = m_request] {
        if (request != m_request) return;
        if (LevelPauser* pauser = LevelPauser::instance()) pauser->canPause = true;
        Player* p = CurrentPlayer();
        if (p && p->inputs()) p->inputs()->SetEnabled(true);
    };
    if (Fader* fader = Fader::instance()) fader->FadeIn(resume);
    else resume();
}

engine::Sequence LevelRespawner::GameOverRoutine() {
    m_gameOver = true;
    // Stopped before the wait, so the delay does not count towards the run's time.
    if (LevelScore* score = LevelScore::instance()) score->stopTime = true;
    // The run is over: the player stops where it is instead of falling on below the course.
    if (Player* player = CurrentPlayer()) {
        player->velocity = engine::Vector3::zero();
        if (engine::CharacterController* controller = player->controller()) controller->SetEnabled(false);
    }
    co_await engine::WaitForSeconds{gameOverFadeOutDelay};
    engine::Log::Info("game over");
    if (LevelFailed* failed = LevelFailed::instance()) failed->FailedLevel();
    OnGameOver.Invoke();
}

engine::Sequence LevelRespawner::RestartRoutine() {
    LevelPauser::LockPlay();
    co_await engine::WaitForSeconds{restartFadeOutDelay};
    // Without a loader the active scene is loaded again by its own name.
    if (GameLoader* loader = GameLoader::instance()) {
        loader->Reload();
    } else if (engine::Runtime* rt = engine::Runtime::TryCurrent()) {
        rt->sceneManager().LoadScene(rt->activeScene().name());
    }
}

void LevelRespawner::Describe(engine::Schema<LevelRespawner>& s) {
    s.Event("OnRespawn", &LevelRespawner::OnRespawn);
    s.Event("OnGameOver", &LevelRespawner::OnGameOver);
    s.Field("respawnFadeOutDelay", &LevelRespawner::respawnFadeOutDelay);
    s.Field("respawnFadeInDelay", &LevelRespawner::respawnFadeInDelay);
    s.Field("gameOverFadeOutDelay", &LevelRespawner::gameOverFadeOutDelay);
    s.Field("restartFadeOutDelay", &LevelRespawner::restartFadeOutDelay);
    s.Operation("ResetCameras", &LevelRespawner::ResetCameras);
    s.Operation("Respawn", &LevelRespawner::Respawn);
    s.Operation("Restart", &LevelRespawner::Restart);
}

}  // namespace KESTRELBAY::StrideKit
