#pragma once
// Every level of every mode is an inactive object of the gameplay scene. When the scene starts, this
// activates the chosen one, puts the player at its start point and reports the level start.

#include "game/flow/GenericObject.h"
#include "game/flow/ModeLevel.h"
#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"

#include <vector>

class GameLevelManager : public KESTRELBAY::StrideKit::Singleton<GameLevelManager> {
public:
    int currentLevelNumber = 0;   // copied from Game at start
    int currentModeNumber = 0;    // copied from Game at start
    std::vector<ModeLevel> Modes; // one entry per mode, position = mode number
    bool activateFromScene = true;  // use the scene's player (true) or spawn one from playerObject
    engine::Ref<engine::SceneObject> player;         // the player placed in the scene
    engine::Ref<engine::SceneObject> currentPlayer;  // the player in use
    engine::Ref<GenericObject> playerObject;         // holds the player template

    static void Describe(engine::Schema<GameLevelManager>& s);

    // True when the level after currentLevelNumber exists in the current mode and is locked.
    bool IsLevelToUnlock() const;

    // The activated level's root object (null before the start, or when none was found).
    engine::SceneObject* level() const { return m_level.get(); }

protected:
    // No duplicate removal here.
    void OnCreate() override {}
    void Start() override;

private:
    void LoadLevel();
    void SpawnPlayer();
    engine::Transform* StartPoint() const;
    engine::Sequence PlaceRoutine();
    // The player comes back to the level's start until a checkpoint says otherwise.
    void PlaceRespawn();

    engine::Ref<engine::SceneObject> m_level;
};
