#pragma once
// Pauses and resumes play: time scale 0 and the pause menu, or time scale 1 and the menu gone.
// Pausing is allowed only while canPause is set (the level start sets it; every finishing, failing,
// respawning or restarting sequence clears it until play resumes).

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

namespace KESTRELBAY::StrideKit {

class UIAnimator;

class LevelPauser : public Singleton<LevelPauser> {
public:
    engine::Event<> OnPause;
    engine::Event<> OnUnpause;
    engine::Ref<UIAnimator> pauseScreen;
    bool canPause = false;

    static void Describe(engine::Schema<LevelPauser>& s);

    bool paused() const { return m_paused; }
    virtual void Pause(bool value);
    void TogglePause() { Pause(!m_paused); }

    // What the finishing, failing, respawning and restarting sequences open with: resume, no more
    // pausing, the player's input off.
    static void LockPlay();

    // How many pauses were counted for the interstitial offer.
    int pausesCounted() const { return m_pausesCounted; }

protected:
    void OnDisable() override;

    // Every pause passes here: the interstitial offered on every second pause counts them.
    virtual void CountPauseForAds();

private:
    void Resume() { Pause(false); }
    bool m_paused = false;
    int m_pausesCounted = 0;
};

}  // namespace KESTRELBAY::StrideKit
