#pragma once
// The scene-wide way from the sound button to the music setting; kept across scene loads.

#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"

namespace engine {
class AudioClip;
}

class AudioSetting;
class MusicSetting;

class SfxSetting : public KESTRELBAY::StrideKit::Singleton<SfxSetting> {
public:
    engine::Ref<MusicSetting> musicSetting;
    engine::Ref<AudioSetting> audioSetting;

    static void Describe(engine::Schema<SfxSetting>& s);

    MusicSetting* GetMusicSetting() const { return musicSetting.get(); }
    void PlayAudio(engine::AudioClip*) {}

protected:
    void OnCreate() override;
};
