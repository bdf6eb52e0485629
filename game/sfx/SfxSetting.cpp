/*
 * Links the sound settings to one object that outlives scene changes.
 */
#include "game/sfx/SfxSetting.h"

#include "engine/assets/Schema.h"

#include "game/sfx/AudioSetting.h"
#include "game/sfx/MusicSetting.h"

#include "engine/core/Runtime.h"

void SfxSetting::OnCreate() {
    // This override replaces the base version, so the singleton's own step runs only through this
    // call.
    KESTRELBAY::StrideKit::Singleton<SfxSetting>::OnCreate();
    engine::DontDestroyOnLoad(sceneObject());
}

void SfxSetting::Describe(engine::Schema<SfxSetting>& s) {
    s.Field("musicSetting", &SfxSetting::musicSetting);
    s.Field("audioSetting", &SfxSetting::audioSetting);
}
