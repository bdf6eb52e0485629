#include "engine/audio/AudioSource.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::Describe(Schema<AudioSource>& s) {
    s.Field("clip", &AudioSource::clip);
    s.Field("volume", &AudioSource::volume);
    s.Field("pitch", &AudioSource::pitch);
    s.Field("loop", &AudioSource::loop);
    s.Field("mute", &AudioSource::mute);
    s.Field("playOnAwake", &AudioSource::playOnAwake);
    s.Field("spatialBlend", &AudioSource::spatialBlend);
    s.Operation("Play", &AudioSource::Play);
    s.Operation("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    m_time = 0.f;
    m_playing = clip.get() != nullptr;
    ++m_playCount;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!c) return;
    ++m_oneShotCount;
    m_lastOneShot = Ref<AudioClip>(c);
    m_lastOneShotVolume = volume * volumeScale;
    float p = std::max(0.01f, std::abs(pitch));
    m_oneShotsUntil = std::max(m_oneShotsUntil, Time::unscaledTime() + c->length() / p);
}

void AudioSource::Stop() {
    m_playing = false;
    m_time = 0.f;
    m_oneShotsUntil = 0.f;
    ++m_stopCount;
}

bool AudioSource::isPlaying() const { return m_playing || Time::unscaledTime() < m_oneShotsUntil; }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    m_playing = false;
    m_oneShotsUntil = 0.f;
}

void AudioSource::Update() {
    if (!m_playing) return;
    AudioClip* c = clip.get();
    if (!c) {
        m_playing = false;
        return;
    }
    m_time += Time::unscaledDeltaTime() * std::abs(pitch);
    if (m_time >= c->length()) {
        if (loop && c->length() > 0.f) m_time = std::fmod(m_time, c->length());
        else { m_playing = false; m_time = 0.f; }
    }
}

}  // namespace engine

ENGINE_REGISTER_COMPONENT(engine::AudioSource, "AudioSource")
