#pragma once
// The sound switch, kept in the preference "Music" (1 on, anything else off; on when absent): the
// background music plays or stops and the master volume is 1 or 0, so the switch silences every sound.
// The music and effects volumes ("MusicVolume", "EffectsVolume", 0..1, default 1) scale the two
// kinds of sound under the switch.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

class MusicSetting : public engine::Component {
public:
    static constexpr const char* k_key = "Music";
    static constexpr const char* k_musicVolumeKey = "MusicVolume";
    static constexpr const char* k_effectsVolumeKey = "EffectsVolume";

    engine::Ref<engine::AudioSource> MusicAudioSource;
    bool musicPlaying = false;

    static void Describe(engine::Schema<MusicSetting>& s);

    static int MusicStatus();
    // Stores the value and applies it at once.
    void SetMusicStatus(int value);
    void PlayMusic();
    bool IsPlayingMusic() const { return musicPlaying; }

    static float MusicVolume();
    static float EffectsVolume();
    // Clamped to 0..1, stored and applied at once.
    void SetMusicVolume(float value);
    void SetEffectsVolume(float value);
    // Applies the stored volumes to the engine (also without a MusicSetting in the scene).
    static void ApplyVolumes();

protected:
    void OnCreate() override;
};
