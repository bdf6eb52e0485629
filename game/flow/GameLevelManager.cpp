/*
 * Starts a run in the gameplay scene: the chosen mode and level come from Game, the level's object
 * is switched on, the player is put at its start point and the level start is reported. The steps
 * hand their results on through m_level and currentPlayer, so their order matters. A step that
 * finds nothing logs or returns, and the scene goes on without it.
 */
#include "game/flow/GameLevelManager.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/IReference.h"
#include "game/flow/LevelAnalytics.h"
#include "game/player/Player.h"

#include "engine/core/Log.h"

using KESTRELBAY::StrideKit::Game;
using KESTRELBAY::StrideKit::Player;

void GameLevelManager::Start() {
    // Game's choice replaces the authored numbers; without a Game those stand, so a level is still
    // chosen.
    if (Game* game = Game::instance()) {
        currentLevelNumber = game->CurrentLevelNumber;
        currentModeNumber = game->CurrentMode;
    } else {
        engine::Log::Warning("GameLevelManager: no Game in the scene; starting mode " +
                             std::to_string(currentModeNumber) + " level " + std::to_string(currentLevelNumber));
    }
    // The level must be in place first: SpawnPlayer finds the start point through m_level, which
    // LoadLevel fills.
    LoadLevel();
    SpawnPlayer();
    if (Game::instance()) KESTRELBAY::StrideKit::SendLevelEvents("_levelstart_");
}

void GameLevelManager::LoadLevel() {
    engine::SceneObject* chosen = nullptr;
    if (currentModeNumber >= 0 && static_cast<std::size_t>(currentModeNumber) < Modes.size())
        chosen = Modes[static_cast<std::size_t>(currentModeNumber)].GetCurrentLevel(currentLevelNumber);
    // Null both when the mode is out of range (mode 3 with three entries) and when the mode gives
    // no object for the level; m_level is then left unset and StartPoint finds nothing.
    if (!chosen) {
        engine::Log::Error("GameLevelManager: no level object for mode " + std::to_string(currentModeNumber) +
                           " level " + std::to_string(currentLevelNumber));
        return;
    }
    m_level.Reset(chosen);
    chosen->SetActive(true);
}

engine::Transform* GameLevelManager::StartPoint() const {
    engine::SceneObject* level = m_level.get();
    if (!level) return nullptr;
    const auto* reference = level->GetComponent<IReference>();
    return reference ? reference->TransformReference() : nullptr;
}

void GameLevelManager::SpawnPlayer() {
    engine::SceneObject* scenePlayer = player.get();
    if (!scenePlayer) return;
    scenePlayer->SetActive(activateFromScene);
    if (!activateFromScene) {
        const engine::Prefab* prefab = playerObject ? playerObject->MyObject.get() : nullptr;
        if (!prefab) {
            engine::Log::Error("GameLevelManager: activateFromScene is off but playerObject holds no template");
            return;
        }
        currentPlayer.Reset(engine::Instantiate(*prefab));
        if (currentPlayer) StartSequence(PlaceRoutine());
        return;
    }
    currentPlayer.Reset(scenePlayer);
    if (engine::Transform* start = StartPoint()) {
        // Only the position is taken over here: the scene's player keeps its own rotation, while
        // PlaceRoutine sets both for a spawned one. PlaceRespawn reads the transform, so it has to
        // come after the move.
        scenePlayer->transform().SetPosition(start->position());
        PlaceRespawn();
    } else {
        engine::Log::Warning("GameLevelManager: the level has no start point; the player stays where it is");
    }
}

engine::Sequence GameLevelManager::PlaceRoutine() {
    co_await engine::NextFrame{};
    // Both objects are looked up after the wait, not before, as either may be gone by the next
    // frame.
    engine::Transform* start = StartPoint();
    engine::SceneObject* spawned = currentPlayer.get();
    if (!start || !spawned) co_return;
    spawned->transform().SetPositionAndRotation(start->position(), start->rotation());
    PlaceRespawn();
}

void GameLevelManager::PlaceRespawn() {
    engine::SceneObject* placed = currentPlayer.get();
    Player* p = placed ? placed->GetComponent<Player>() : nullptr;
    if (p) p->SetRespawn(placed->transform().position(), placed->transform().rotation());
}

bool GameLevelManager::IsLevelToUnlock() const {
    Game* game = Game::instance();
    if (!game) return false;
    const auto& levels = game->Currentlevels();
    // With three levels and currentLevelNumber 2, next is 3, which is not below the size, so the
    // last level has nothing to unlock.
    const int next = currentLevelNumber + 1;
    if (next < 0 || static_cast<std::size_t>(next) >= levels.size()) return false;
    return levels[static_cast<std::size_t>(next)].locked;
}

void GameLevelManager::Describe(engine::Schema<GameLevelManager>& s) {
    s.Field("currentLevelNumber", &GameLevelManager::currentLevelNumber);
    s.Field("currentModeNumber", &GameLevelManager::currentModeNumber);
    s.Field("Modes", &GameLevelManager::Modes);
    s.Field("activateFromScene", &GameLevelManager::activateFromScene);
    s.Field("player", &GameLevelManager::player);
    s.Field("currentPlayer", &GameLevelManager::currentPlayer);
    s.Field("playerObject", &GameLevelManager::playerObject);
}
