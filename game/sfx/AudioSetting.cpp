/*
 * Plays one clip through an AudioSource that Start adds to the object, so a scene has to supply
 * only the clip. A trigger that comes before Start, or with no clip set, is ignored.
 */
#include "game/sfx/AudioSetting.h"

#include "engine/assets/Schema.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

void AudioSetting::Start() { m_audio.Reset(&sceneObject().AddComponent<engine::AudioSource>()); }

// The trigger type is left unnamed because every type gets the same sound.
void AudioSetting::OnTutorialTrigger(int) {
    engine::AudioSource* source = m_audio.get();
    engine::AudioClip* clip = notificationClip.get();
    if (!source || !clip) return;
    source->Stop();
    source->PlayOneShot(clip);
}

// Clips are decoded when loaded and stay in memory as long as the asset lives.
void AudioSetting::LoadFile(engine::AudioClip*) {}
void AudioSetting::UnloadFile(engine::AudioClip*) {}

void AudioSetting::Describe(engine::Schema<AudioSetting>& s) {
    s.Field("notificationClip", &AudioSetting::notificationClip);
    s.Operation("OnTutorialTrigger", &AudioSetting::OnTutorialTrigger);
}
