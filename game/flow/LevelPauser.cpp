#include "game/flow/LevelPauser.h"

#include "game/ads/AdsManager.h"
#include "game/assist/AssistSettings.h"

#include "engine/assets/Schema.h"

#include "game/flow/Level.h"
#include "game/player/Player.h"
#include "game/ui/UIAnimator.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace KESTRELBAY::StrideKit {

void LevelPauser::Pause(bool value) {
    if (value == m_paused) return;
    if (!value) {
        m_paused = false;
        // Back to the speed the player plays at (an assist may slow the game).
        engine::Time::SetTimeScale(AssistSettings::PlayTimeScale());
        if (UIAnimator* screen = pauseScreen.get()) {
            screen->Hide();
            screen->SetActive(false);
        }
        OnUnpause.Invoke();
        return;
    }
    if (!canPause) return;
    m_paused = true;
    engine::Time::SetTimeScale(0);
    if (UIAnimator* screen = pauseScreen.get()) {
        screen->SetActive(true);
        screen->Show();
    }
    OnPause.Invoke();
    engine::Log::Info("Pause");
    CountPauseForAds();
}

void LevelPauser::CountPauseForAds() {
    // Every second pause offers an interstitial of kind 1: the ad manager keeps the count.
    ++m_pausesCounted;
    if (AdsManager* ads = AdsManager::Instance.get()) ads->OnPause();
}

void LevelPauser::OnDisable() {
    // A pauser leaving with its scene must not leave the game frozen.
    if (m_paused) {
        m_paused = false;
        engine::Time::SetTimeScale(1);
    }
}

void LevelPauser::LockPlay() {
    if (LevelPauser* pauser = instance()) {
        pauser->Pause(false);
        pauser->canPause = false;
    }
    Level* level = Level::instance();
    Player* player = level ? level->player() : nullptr;
    if (player && player->inputs()) player->inputs()->SetEnabled(false);
}

void LevelPauser::Describe(engine::Schema<LevelPauser>& s) {
    s.Event("OnPause", &LevelPauser::OnPause);
    s.Event("OnUnpause", &LevelPauser::OnUnpause);
    s.Field("pauseScreen", &LevelPauser::pauseScreen);
    s.Field("canPause", &LevelPauser::canPause);
    s.Operation("Pause", &LevelPauser::Pause);
    s.Operation("TogglePause", &LevelPauser::TogglePause);
    s.Operation("Resume", &LevelPauser::Resume);
}

}  // namespace KESTRELBAY::StrideKit
