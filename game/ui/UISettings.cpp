/*
 * Turns button presses on the settings screen into changes of sound, display, touch and assist
 * settings. The changing actions share one pattern: read the present value, hand the new one to
 * its owner or the preference store, then call Refresh. Refresh reads the labels' values back from
 * those owners, so this class keeps no copy of a setting that could go stale. Volume steps also
 * work without a live MusicSetting, by writing the preference directly.
 */
#include "game/ui/UISettings.h"

#include "engine/assets/Schema.h"

#include "game/assist/AssistSettings.h"
#include "game/flow/MobileRig.h"
#include "game/sfx/MusicSetting.h"
#include "game/sfx/SfxSetting.h"
#include "game/ui/UIAnimator.h"

#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <vector>

namespace KESTRELBAY::StrideKit {

namespace {

// Rounds instead of cutting off, so a value just under a step still shows that step: 0.6999 gives
// 70%, not 69%.
std::string Percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.f))) + "%"; }

// Volumes move on a grid of steps, so ten presses always reach 0 or 100 %.
float Stepped(float value, float delta) {
    // A stored value off the grid snaps to it on the first press: 0.34 + 0.1 is 4.4 steps, rounded
    // to 4, so 0.4. At the top, 1.0 + 0.1 gives 11 steps, or 1.1, which the clamp brings back to
    // 1.
    const float steps = std::round((value + delta) / UISettings::k_volumeStep);
    return engine::Mathf::Clamp01(steps * UISettings::k_volumeStep);
}

// Null when there is no SfxSetting instance; the step methods then take the preference route.
MusicSetting* Music() {
    SfxSetting* sfx = SfxSetting::instance();
    return sfx ? sfx->GetMusicSetting() : nullptr;
}

}  // namespace

void UISettings::Start() { Refresh(); }

// Refreshes first, so the panel never appears with labels from an earlier visit, and activates the
// panel before Show. Close takes the two panel steps in reverse.
void UISettings::Open() {
    Refresh();
    if (UIAnimator* p = panel.get()) {
        p->SetActive(true);
        p->Show();
    }
}

void UISettings::Close() {
    if (UIAnimator* p = panel.get()) {
        p->Hide();
        p->SetActive(false);
    }
}

void UISettings::StepMusic(float delta) {
    const float v = Stepped(MusicSetting::MusicVolume(), delta);
    if (MusicSetting* m = Music()) m->SetMusicVolume(v);
    else {
        // The value must be stored before ApplyVolumes, which is given no volume and so depends on
        // what is stored by then.
        engine::Preferences::SetFloat(MusicSetting::k_musicVolumeKey, v);
        MusicSetting::ApplyVolumes();
    }
    Refresh();
}

// Same path as StepMusic with the effects key. Pressing down at 0 gives -1 step, which Stepped
// clamps back to 0.
void UISettings::StepEffects(float delta) {
    const float v = Stepped(MusicSetting::EffectsVolume(), delta);
    if (MusicSetting* m = Music()) m->SetEffectsVolume(v);
    else {
        engine::Preferences::SetFloat(MusicSetting::k_effectsVolumeKey, v);
        MusicSetting::ApplyVolumes();
    }
    Refresh();
}

void UISettings::ApplyStoredDisplay() {
    // Without a stored choice the screen stays as it is; reading the default 0 instead would force
    // a window. A stored value other than 1 means windowed.
    if (engine::Preferences::HasKey(k_fullscreenKey))
        engine::Screen::SetFullScreen(engine::Preferences::GetInt(k_fullscreenKey, 0) == 1);
}

// Starts from the screen's real state, not the stored one, so a press changes what the player sees
// even if the two disagree.
void UISettings::ToggleFullscreen() {
    const bool on = !engine::Screen::fullScreen();
    engine::Preferences::SetInt(k_fullscreenKey, on ? 1 : 0);
    engine::Screen::SetFullScreen(on);
    Refresh();
}

void UISettings::ToggleTouchControls() {
    // The preference changes before the rigs are told, since CheckEnable is passed no value.
    MobileRig::SetPreference(!MobileRig::PreferenceOn());
    std::vector<MobileRig*> rigs;
    // Without a current runtime the list stays empty: the choice is still stored and no rig is
    // touched.
    if (engine::Runtime* rt = engine::Runtime::TryCurrent()) rt->FindObjectsOfType(rigs);
    for (MobileRig* rig : rigs) rig->CheckEnable();
    Refresh();
}

// Works on the second panel only and leaves the main one as it is; without an assist panel it just
// refreshes the labels.
void UISettings::OpenAssist() {
    Refresh();
    if (UIAnimator* p = assistPanel.get()) {
        p->SetActive(true);
        p->Show();
    }
}

void UISettings::CloseAssist() {
    if (UIAnimator* p = assistPanel.get()) {
        p->Hide();
        p->SetActive(false);
    }
}

// Each change starts from what is remembered, not from a one-run --assist: the settings screen never
// stores the command line's choice.
void UISettings::GameSpeedUp() {
    // With a step of 10, a remembered 100 asks for 110. Refresh then reads the remembered value
    // again, so the label shows what SetGameSpeed kept, not what was asked for.
    AssistSettings::SetGameSpeed(AssistSettings::remembered().gameSpeed + AssistSettings::k_gameSpeedStep);
    Refresh();
}

void UISettings::GameSpeedDown() {
    AssistSettings::SetGameSpeed(AssistSettings::remembered().gameSpeed - AssistSettings::k_gameSpeedStep);
    Refresh();
}

void UISettings::ToggleExtraAirJump() {
    AssistSettings::SetExtraAirJump(!AssistSettings::remembered().extraAirJump);
    Refresh();
}

void UISettings::ToggleNoDamage() {
    AssistSettings::SetNoDamage(!AssistSettings::remembered().noDamage);
    Refresh();
}

void UISettings::ToggleLongerGraceJump() {
    AssistSettings::SetLongerGraceJump(!AssistSettings::remembered().longerGraceJump);
    Refresh();
}

// Labels that are not set are skipped, so a screen may leave some out. The assist labels show the
// remembered values, which can differ from those of a run started with --assist.
void UISettings::Refresh() {
    if (engine::Text* t = musicVolumeText.get()) t->text = Percent(MusicSetting::MusicVolume());
    if (engine::Text* t = effectsVolumeText.get()) t->text = Percent(MusicSetting::EffectsVolume());
    if (engine::Text* t = displayText.get()) t->text = engine::Screen::fullScreen() ? "FULL SCREEN" : "WINDOWED";
    if (engine::Text* t = touchText.get()) t->text = MobileRig::TouchControlsWanted() ? "TOUCH ON" : "TOUCH OFF";
    const AssistSettings::Values assist = AssistSettings::remembered();
    if (engine::Text* t = gameSpeedText.get()) t->text = std::to_string(assist.gameSpeed) + "%";
    if (engine::Text* t = extraAirJumpText.get()) t->text = assist.extraAirJump ? "ON" : "OFF";
    if (engine::Text* t = noDamageText.get()) t->text = assist.noDamage ? "ON" : "OFF";
    if (engine::Text* t = longerGraceJumpText.get()) t->text = assist.longerGraceJump ? "ON" : "OFF";
}

// Scene files refer to fields and operations by these strings, so renaming one breaks the scenes
// that use it. The step methods take a delta and are reached through the registered Up and Down
// operations.
void UISettings::Describe(engine::Schema<UISettings>& s) {
    s.Field("musicVolumeText", &UISettings::musicVolumeText);
    s.Field("effectsVolumeText", &UISettings::effectsVolumeText);
    s.Field("displayText", &UISettings::displayText);
    s.Field("touchText", &UISettings::touchText);
    s.Field("panel", &UISettings::panel);
    s.Field("assistPanel", &UISettings::assistPanel);
    s.Field("gameSpeedText", &UISettings::gameSpeedText);
    s.Field("extraAirJumpText", &UISettings::extraAirJumpText);
    s.Field("noDamageText", &UISettings::noDamageText);
    s.Field("longerGraceJumpText", &UISettings::longerGraceJumpText);
    s.Operation("Open", &UISettings::Open);
    s.Operation("Close", &UISettings::Close);
    s.Operation("MusicVolumeUp", &UISettings::MusicVolumeUp);
    s.Operation("MusicVolumeDown", &UISettings::MusicVolumeDown);
    s.Operation("EffectsVolumeUp", &UISettings::EffectsVolumeUp);
    s.Operation("EffectsVolumeDown", &UISettings::EffectsVolumeDown);
    s.Operation("ToggleFullscreen", &UISettings::ToggleFullscreen);
    s.Operation("ToggleTouchControls", &UISettings::ToggleTouchControls);
    s.Operation("OpenAssist", &UISettings::OpenAssist);
    s.Operation("CloseAssist", &UISettings::CloseAssist);
    s.Operation("GameSpeedUp", &UISettings::GameSpeedUp);
    s.Operation("GameSpeedDown", &UISettings::GameSpeedDown);
    s.Operation("ToggleExtraAirJump", &UISettings::ToggleExtraAirJump);
    s.Operation("ToggleNoDamage", &UISettings::ToggleNoDamage);
    s.Operation("ToggleLongerGraceJump", &UISettings::ToggleLongerGraceJump);
    s.Operation("Refresh", &UISettings::Refresh);
}

}  // namespace KESTRELBAY::StrideKit
