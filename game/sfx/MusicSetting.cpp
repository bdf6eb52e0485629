/*
 * Treats the stored preferences as the one source of truth. Setters write there first, then
 * PlayMusic or ApplyVolumes reads the values back and passes them to the listener. That is why the
 * getters can be static and work without a component.
 */
#include "game/sfx/MusicSetting.h"

#include "engine/assets/Schema.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Preferences.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace {
// Stored values are checked again on reading: 1.7 gives 1, -0.2 gives 0, and NaN or infinity gives
// full volume.
float StoredVolume(const char* key) {
    const float v = engine::Preferences::GetFloat(key, 1.f);
    return std::isfinite(v) ? engine::Mathf::Clamp01(v) : 1.f;
}
}  // namespace

void MusicSetting::OnCreate() { PlayMusic(); }

int MusicSetting::MusicStatus() { return engine::Preferences::GetInt(k_key, 1); }

void MusicSetting::SetMusicStatus(int value) {
    engine::Preferences::SetInt(k_key, value);
    PlayMusic();
}

void MusicSetting::PlayMusic() {
    const bool on = MusicStatus() == 1;
    if (engine::AudioSource* source = MusicAudioSource.get()) {
        // The isPlaying test lets PlayMusic be called again while the switch is on without
        // restarting the track.
        if (on && !source->isPlaying()) source->Play();
        else if (!on) source->Stop();
    }
    // Set even when there is no audio source, so IsPlayingMusic reports the switch as last
    // applied, not whether a track is heard.
    musicPlaying = on;
    // The stored number is a switch: any value but 1 is off, and never a volume of its own.
    engine::AudioListener::SetVolume(on ? 1.f : 0.f);
    ApplyVolumes();
}

float MusicSetting::MusicVolume() { return StoredVolume(k_musicVolumeKey); }
float MusicSetting::EffectsVolume() { return StoredVolume(k_effectsVolumeKey); }

void MusicSetting::SetMusicVolume(float value) {
    engine::Preferences::SetFloat(k_musicVolumeKey, std::isfinite(value) ? engine::Mathf::Clamp01(value) : 1.f);
    ApplyVolumes();
}

void MusicSetting::SetEffectsVolume(float value) {
    engine::Preferences::SetFloat(k_effectsVolumeKey, std::isfinite(value) ? engine::Mathf::Clamp01(value) : 1.f);
    ApplyVolumes();
}

void MusicSetting::ApplyVolumes() {
    engine::AudioListener::SetMusicVolume(MusicVolume());
    engine::AudioListener::SetEffectsVolume(EffectsVolume());
}

void MusicSetting::Describe(engine::Schema<MusicSetting>& s) {
    s.Field("MusicAudioSource", &MusicSetting::MusicAudioSource);
    s.Operation("PlayMusic", &MusicSetting::PlayMusic);
    s.Operation("SetMusicStatus", &MusicSetting::SetMusicStatus);
}
