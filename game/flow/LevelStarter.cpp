/*
 * Opens play in a single pass as soon as the component starts. The in-play UI is hidden first,
 * then StartRoutine locks the cursor, enables the player, starts the clock, allows pausing and
 * raises OnStart. The UI appears last, after the OnStart listeners have been invoked.
 */
#include "game/flow/LevelStarter.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/Level.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelScore.h"
#include "game/player/Player.h"

#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"

namespace KESTRELBAY::StrideKit {

void LevelStarter::Start() {
    if (gamePlayUI) gamePlayUI->SetActive(false);
    m_referenceListener = Player::playerReference.AddListener(*this, [this](engine::Transform& t) { OnPlayerReference(t); });
    StartRoutine();
}

void LevelStarter::OnDisable() {
    if (m_referenceListener) Player::playerReference.RemoveListener(m_referenceListener);
    m_referenceListener = 0;
}

void LevelStarter::StartRoutine() {
    Game::LockCursor(true);
    Level* level = Level::instance();
    Player* player = level ? level->player() : nullptr;
    // A missing player is only logged: the clock, pausing, OnStart and the UI go ahead, and the
    // player's parts are skipped through null pointers.
    if (!player) engine::Log::Error("LevelStarter: the scene has no active player; play opens without one");
    engine::CharacterController* controller = player ? player->controller() : nullptr;
    PlayerInputManager* inputs = player ? player->inputs() : nullptr;
    if (controller) controller->SetEnabled(false);
    if (inputs) inputs->SetEnabled(false);
    if (LevelScore* score = LevelScore::instance()) score->stopTime = false;
    // Switched off and on within this one call, so both parts end enabled whatever state they were
    // in.
    if (controller) controller->SetEnabled(true);
    if (inputs) inputs->SetEnabled(true);
    if (LevelPauser* pauser = LevelPauser::instance()) pauser->canPause = true;
    OnStart.Invoke();
    if (gamePlayUI) gamePlayUI->SetActive(true);
}

void LevelStarter::Describe(engine::Schema<LevelStarter>& s) {
    s.Event("OnStart", &LevelStarter::OnStart);
    s.Field("enablePlayerDelay", &LevelStarter::enablePlayerDelay);
    s.Field("gamePlayUI", &LevelStarter::gamePlayUI);
}

}  // namespace KESTRELBAY::StrideKit
