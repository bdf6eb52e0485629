/*
 * Keeps the playing state of each source on unscaled time, without touching the mixer. Play,
 * PlayOneShot and Stop only update state and raise counters; AudioDevice compares those counters
 * with its own cursor once per frame and starts or cuts voices to match. Enabling and disabling
 * maintain the shared list that the device walks.
 */
#include "engine/audio/AudioSource.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Reserved once: enabling sources does not allocate until there are more than this many.
std::vector<AudioSource*>& Enabled() {
    static std::vector<AudioSource*> v = [] {
        std::vector<AudioSource*> r;
        r.reserve(256);
        return r;
    }();
    return v;
}
void Unlist(AudioSource* s) { std::erase(Enabled(), s); }
}  // namespace

const std::vector<AudioSource*>& AudioSource::enabledSources() { return Enabled(); }

AudioSource::~AudioSource() { Unlist(this); }

void AudioSource::Describe(Schema<AudioSource>& s) {
    s.Field("clip", &AudioSource::clip);
    s.Field("volume", &AudioSource::volume);
    s.Field("pitch", &AudioSource::pitch);
    s.Field("loop", &AudioSource::loop);
    s.Field("mute", &AudioSource::mute);
    s.Field("playOnAwake", &AudioSource::playOnAwake);
    s.Field("spatialBlend", &AudioSource::spatialBlend);
    s.Field("music", &AudioSource::music);
    s.Operation("Play", &AudioSource::Play);
    s.Operation("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    m_time = 0.f;
    m_playing = clip.get() != nullptr;
    // Counted even without a clip, so the device still cuts the main voice that was playing
    // before.
    ++m_playCount;
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
    if (!c) return;
    ++m_oneShotCount;
    m_lastOneShot = Ref<AudioClip>(c);
    m_lastOneShotVolume = volume * volumeScale;
    // The slots form a ring: serial 9 lands in slot 0 and replaces serial 1.
    m_oneShots[(m_oneShotCount - 1) % k_oneShotHistory] = OneShot{m_lastOneShot, m_lastOneShotVolume, volumeScale};
    float p = std::max(0.01f, std::abs(pitch));
    // A 2 second clip at pitch 0.5 sounds for 4 seconds. The maximum keeps a short one-shot from
    // ending the wait for a longer one.
    m_oneShotsUntil = std::max(m_oneShotsUntil, Time::unscaledTime() + c->length() / p);
}

void AudioSource::Stop() {
    m_playing = false;
    m_time = 0.f;
    m_oneShotsUntil = 0.f;
    ++m_stopCount;
    // These snapshots let the device skip requests made before the stop, yet start those made
    // after it in the same frame.
    m_playsAtStop = m_playCount;
    m_oneShotsAtStop = m_oneShotCount;
}

const AudioSource::OneShot* AudioSource::oneShot(uint64_t serial) const {
    // With 10 one-shots asked for, serials 3 to 10 are still held; serial 2 is 8 behind and its
    // slot has been reused.
    if (serial == 0 || serial > m_oneShotCount || m_oneShotCount - serial >= k_oneShotHistory) return nullptr;
    return &m_oneShots[(serial - 1) % k_oneShotHistory];
}

bool AudioSource::isPlaying() const { return m_playing || Time::unscaledTime() < m_oneShotsUntil; }

void AudioSource::OnEnable() {
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Unlist(this);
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
        // The overshoot carries into the next round: 2.3 seconds into a 2 second clip becomes 0.3.
        // An empty clip stops instead, as fmod by zero gives NaN.
        if (loop && c->length() > 0.f) m_time = std::fmod(m_time, c->length());
        else { m_playing = false; m_time = 0.f; }
    }
}

}  // namespace engine
