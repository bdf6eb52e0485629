/*
 * Flips the stored sound switch and draws the button from it. SetButtonStatus reads the preference
 * back instead of being handed the new state, so the button is right whichever way ToggleButton
 * stored it.
 */
#include "game/sfx/SfxViewController.h"

#include "engine/assets/Schema.h"

#include "game/sfx/MusicSetting.h"
#include "game/sfx/SfxSetting.h"

#include "engine/core/Preferences.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void SfxViewController::Start() { SetButtonStatus(); }

void SfxViewController::ToggleButton() {
    // Any stored number but 1 counts as off, so a click on a stored 5 gives 1.
    const int next = MusicSetting::MusicStatus() == 1 ? 0 : 1;
    SfxSetting* sfx = SfxSetting::instance();
    // With no music setting to reach, only the preference changes, and the sound follows when a
    // MusicSetting is next created and applies it.
    if (MusicSetting* music = sfx ? sfx->GetMusicSetting() : nullptr) music->SetMusicStatus(next);
    else engine::Preferences::SetInt(MusicSetting::k_key, next);
    Invoke("SetButtonStatus", 0.1f);
}

void SfxViewController::SetButtonStatus() {
    const bool on = MusicSetting::MusicStatus() == 1;
    if (engine::Image* image = sfxImage.get()) image->sprite = on ? offImage : onImage;
    if (engine::Text* t = label.get()) t->text = on ? "SOUND ON" : "SOUND OFF";
}

void SfxViewController::Describe(engine::Schema<SfxViewController>& s) {
    s.Field("sfxImage", &SfxViewController::sfxImage);
    s.Field("onImage", &SfxViewController::onImage);
    s.Field("offImage", &SfxViewController::offImage);
    s.Field("label", &SfxViewController::label);
    s.Operation("ToggleButton", &SfxViewController::ToggleButton);
    s.Operation("SetButtonStatus", &SfxViewController::SetButtonStatus);
}
