#pragma once
// Brings the player back after a death: a moment later the screen fades out, a retry is spent, the
// player returns to its respawn point with the cameras cut there, and the screen fades in. A death
// with no retries left is a game over instead: the player and the clock stop, and 5 s later the
// level fails. Restart reloads the scene.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

#include <vector>

namespace KESTRELBAY::StrideKit {

class Player;
class PlayerCamera;

class LevelRespawner : public Singleton<LevelRespawner> {
public:
    engine::Event<> OnRespawn;
    engine::Event<> OnGameOver;
    float respawnFadeOutDelay = 1.f;
    float respawnFadeInDelay = 0.5f;
    float gameOverFadeOutDelay = 5.f;
    float restartFadeOutDelay = 0.5f;

    static void Describe(engine::Schema<LevelRespawner>& s);

    virtual void ResetCameras();
    virtual void Respawn(bool consumeRetries);
    virtual void Restart();

    bool gameOver() const { return m_gameOver; }

protected:
    virtual engine::Sequence RespawnRoutine(bool consumeRetries);
    virtual engine::Sequence GameOverRoutine();
    virtual engine::Sequence RestartRoutine();
    virtual engine::Sequence Routine(bool consumeRetries);
    void Start() override;
    void OnDisable() override;

    std::vector<engine::Ref<PlayerCamera>> m_cameras;

private:
    void Watch(Player* player);
    void Die() { Respawn(true); }
    engine::Ref<Player> m_watched;
    engine::ListenerId m_referenceListener = 0;
    bool m_gameOver = false;
    // Fades outlive a stopped sequence; their callbacks act only for the latest request.
    unsigned m_request = 0;
};

}  // namespace KESTRELBAY::StrideKit
