#pragma once
// The settings screen: the sound switch, music and effects volumes in steps of 10 %, full screen or
// windowed, and the on-screen touch controls; every choice is kept in the preference store
// ("Music", "MusicVolume", "EffectsVolume", "Fullscreen", "TouchControls") and applied at once.
// Its assist page sets the assist options (game speed in steps of 10 %, extra air jump, no damage,
// longer grace jump), remembered through AssistSettings.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace KESTRELBAY::StrideKit {

class UIAnimator;

class UISettings : public engine::Component {
public:
    static constexpr const char* k_fullscreenKey = "Fullscreen";
    static constexpr float k_volumeStep = 0.1f;

    engine::Ref<engine::Text> musicVolumeText;
    engine::Ref<engine::Text> effectsVolumeText;
    engine::Ref<engine::Text> displayText;
    engine::Ref<engine::Text> touchText;
    engine::Ref<UIAnimator> panel;
    // The assist page; all optional.
    engine::Ref<UIAnimator> assistPanel;
    engine::Ref<engine::Text> gameSpeedText;
    engine::Ref<engine::Text> extraAirJumpText;
    engine::Ref<engine::Text> noDamageText;
    engine::Ref<engine::Text> longerGraceJumpText;

    static void Describe(engine::Schema<UISettings>& s);

    void Open();
    void Close();
    void MusicVolumeUp() { StepMusic(k_volumeStep); }
    void MusicVolumeDown() { StepMusic(-k_volumeStep); }
    void EffectsVolumeUp() { StepEffects(k_volumeStep); }
    void EffectsVolumeDown() { StepEffects(-k_volumeStep); }
    void ToggleFullscreen();
    void ToggleTouchControls();
    void OpenAssist();
    void CloseAssist();
    void GameSpeedUp();
    void GameSpeedDown();
    void ToggleExtraAirJump();
    void ToggleNoDamage();
    void ToggleLongerGraceJump();
    void Refresh();

    // The stored display choice, applied to the screen (the app calls it at start).
    static void ApplyStoredDisplay();

protected:
    void Start() override;

private:
    void StepMusic(float delta);
    void StepEffects(float delta);
};

}  // namespace KESTRELBAY::StrideKit
