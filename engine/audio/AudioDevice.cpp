#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace engine {

namespace {

constexpr int k_frequency = 44100;
constexpr int k_bufferFrames = 1024;
constexpr int k_dummyBufferFrames = 128;

// `probe`: give up before opening when the driver lists no output device at all (a count of -1 means
// it cannot tell, and it is opened as usual). Opening would fail anyway, and ALSA prints a screenful
// of its own errors to stderr on the way.
bool TryOpen(std::string& error, bool probe) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (probe && SDL_GetNumAudioDevices(0) == 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        error = std::string("the ") + (driver ? driver : "default") + " audio driver lists no output device";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The dummy driver's thread sleeps a whole buffer at a time and closing waits for it: a short buffer
    // there (nothing is heard anyway) keeps that wait from holding up the exit.
    const char* current = SDL_GetCurrentAudioDriver();
    const int frames = current && std::strcmp(current, "dummy") == 0 ? k_dummyBufferFrames : k_bufferFrames;
    if (Mix_OpenAudio(k_frequency, AUDIO_S16SYS, 2, frames) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

void AudioDevice::ChunkDeleter::operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }

AudioDevice::AudioDevice() {
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    std::string error;
    // A driver asked for by name is always opened in full.
    bool ok = TryOpen(error, !asked || !*asked);
    if (!ok && !(asked && std::strcmp(asked, "dummy") == 0)) {
        // The driver is read from the environment when the subsystem starts; put back what was there
        // afterwards, so the process (and a later device) sees its own setting again.
        std::optional<std::string> previous;
        if (asked) previous = asked;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string dummyError;
        ok = TryOpen(dummyError, false);
        if (previous) ::setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
        else ::unsetenv("SDL_AUDIODRIVER");
        if (ok) Log::Info("No sound device (" + error + "): using SDL's dummy audio driver, nothing will be heard");
        else error = dummyError;
    }
    if (!ok) {
        Log::Warning("Audio off: cannot open any audio driver (" + error + ")");
        return;
    }
    m_open = true;
    if (const char* d = SDL_GetCurrentAudioDriver()) m_driver = d;
    Log::Debug("Sound output open (SDL audio driver \"" + m_driver + "\")");
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels)) {
        m_frequency = freq;
        m_channels = format == AUDIO_S16SYS ? channels : 0;  // resampling for pitch knows this format only
    }
    Mix_AllocateChannels(k_channels);
    m_chunks.reserve(64);
}

AudioDevice::~AudioDevice() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    m_pitched.clear();
    m_chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

float AudioDevice::Attenuation(float spatialBlend, float distance) {
    const float blend = std::clamp(spatialBlend, 0.f, 1.f);
    if (blend <= 0.f) return 1.f;
    float rolloff = 1.f;
    if (distance >= k_maxDistance) rolloff = 0.f;
    else if (distance > k_minDistance) rolloff = k_minDistance / distance;
    return 1.f + (rolloff - 1.f) * blend;
}

bool AudioDevice::Live(int channel) const {
    const Voice& v = m_voices[static_cast<size_t>(channel)];
    return v.chunk && Mix_Playing(channel) && Mix_GetChunk(channel) == v.chunk;
}

void AudioDevice::OnApplicationPause(bool paused) {
    m_outOfFocus = paused;
    Hold(m_outOfFocus || m_listenerPaused);
}

void AudioDevice::Hold(bool held) {
    if (!m_open || held == m_held) return;
    m_held = held;
    if (!held) {
        Mix_Resume(-1);
        return;
    }
    // SDL_mixer marks a paused channel with the tick count, and the ticks read 0 during the first
    // millisecond after SDL starts: a pause then would mark nothing and hold nothing.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(-1);
}

void AudioDevice::Render() {
    if (!m_open) return;
    m_listenerPaused = AudioListener::pause();
    Hold(m_outOfFocus || m_listenerPaused);
    // Voices whose source went away, was disabled or finished free their channel.
    for (int ch = 0; ch < k_channels; ++ch) {
        Voice& v = m_voices[static_cast<size_t>(ch)];
        if (!v.chunk) continue;
        AudioSource* s = v.source.get();
        if (!Live(ch)) {
            v = Voice{};
        } else if (!s || !s->isActiveAndEnabled()) {
            Mix_HaltChannel(ch);
            v = Voice{};
        }
    }
    for (AudioSource* s : AudioSource::enabledSources()) Sync(*s);
    for (int ch = 0; ch < k_channels; ++ch)
        if (m_voices[static_cast<size_t>(ch)].chunk) ApplyVolume(ch);
}

void AudioDevice::Sync(AudioSource& s) {
    AudioSource::DeviceCursor& c = s.deviceCursor;
    if (s.stopCount() != c.stop) {
        // What was asked before the stop is cut (and never started); what came after it still plays.
        Halt(&s, false);
        c.stop = s.stopCount();
        c.play = std::max(c.play, s.playsAtLastStop());
        c.oneShot = std::max(c.oneShot, s.oneShotsAtLastStop());
    }
    if (s.playCount() != c.play) {
        c.play = s.playCount();
        Halt(&s, true);
        if (AudioClip* clip = s.clip.get()) Start(s, *clip, 1.f, true, s.loop);
    }
    // Older one-shots than the history holds are lost; that takes more than a handful in one frame.
    if (s.oneShotCount() - c.oneShot > AudioSource::k_oneShotHistory)
        c.oneShot = s.oneShotCount() - AudioSource::k_oneShotHistory;
    while (c.oneShot < s.oneShotCount()) {
        ++c.oneShot;
        if (const AudioSource::OneShot* o = s.oneShot(c.oneShot))
            if (AudioClip* clip = o->clip.get()) Start(s, *clip, o->volumeScale, false, false);
    }
}

Mix_Chunk* AudioDevice::Decode(AudioClip& clip) {
    auto it = m_chunks.find(clip.instanceId());
    if (it != m_chunks.end()) return it->second.get();
    Mix_Chunk* chunk = nullptr;
    if (!clip.data().empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(clip.data().data(), static_cast<int>(clip.data().size()));
        chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    // A clip that does not decode is reported once and stays silent.
    if (!chunk) Log::Warning("Audio clip \"" + clip.path() + "\" cannot be played: " + Mix_GetError());
    m_chunks.emplace(clip.instanceId(), std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
    return chunk;
}

Mix_Chunk* AudioDevice::Pitched(AudioClip& clip, Mix_Chunk& plain, float pitch) {
    const int step = static_cast<int>(std::lround(std::clamp(pitch, 0.05f, 4.f) * 20.f));
    if (step == 20 || m_channels <= 0 || plain.alen < sizeof(Sint16) * static_cast<size_t>(m_channels)) return &plain;
    const auto key = std::make_pair(clip.instanceId(), step);
    auto it = m_pitched.find(key);
    if (it != m_pitched.end()) return it->second.get();
    // Linear resampling of the decoded copy: `rate` source frames per output frame.
    const double rate = step / 20.0;
    const auto* in = reinterpret_cast<const Sint16*>(plain.abuf);
    const size_t channels = static_cast<size_t>(m_channels);
    const size_t inFrames = plain.alen / (sizeof(Sint16) * channels);
    const size_t outFrames = inFrames > 1 ? static_cast<size_t>((inFrames - 1) / rate) + 1 : inFrames;
    const size_t bytes = outFrames * channels * sizeof(Sint16);
    auto* out = static_cast<Sint16*>(SDL_malloc(bytes ? bytes : 1));
    Mix_Chunk* chunk = out ? Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(bytes)) : nullptr;
    if (!chunk) {
        SDL_free(out);
        return &plain;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
    for (size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * rate;
        const size_t i = std::min(static_cast<size_t>(at), inFrames - 1);
        const size_t j = std::min(i + 1, inFrames - 1);
        const double t = at - static_cast<double>(i);
        for (size_t c = 0; c < channels; ++c)
            out[f * channels + c] = static_cast<Sint16>(std::lround(in[i * channels + c] * (1.0 - t) + in[j * channels + c] * t));
    }
    m_pitched.emplace(key, std::unique_ptr<Mix_Chunk, ChunkDeleter>(chunk));
    return chunk;
}

void AudioDevice::Start(AudioSource& source, AudioClip& clip, float scale, bool main, bool loop) {
    Mix_Chunk* chunk = Decode(clip);
    if (!chunk) return;
    chunk = Pitched(clip, *chunk, std::abs(source.pitch));
    const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= k_channels) {
        Log::Debug("Audio: every channel is busy, a sound of \"" + clip.path() + "\" is dropped");
        return;
    }
    Mix_UnregisterAllEffects(ch);
    m_voices[static_cast<size_t>(ch)] = Voice{Ref<AudioSource>(&source), chunk, scale, main};
    ApplyVolume(ch);
}

void AudioDevice::Halt(const AudioSource* source, bool mainOnly) {
    for (int ch = 0; ch < k_channels; ++ch) {
        Voice& v = m_voices[static_cast<size_t>(ch)];
        if (!v.chunk || v.source.get() != source || (mainOnly && !v.main)) continue;
        if (Live(ch)) Mix_HaltChannel(ch);
        v = Voice{};
    }
}

void AudioDevice::ApplyVolume(int ch) {
    Voice& v = m_voices[static_cast<size_t>(ch)];
    AudioSource* s = v.source.get();
    if (!s) return;
    float gain = s->mute ? 0.f : std::clamp(s->volume, 0.f, 1.f) * v.scale * AudioListener::volume() *
                                (s->music ? AudioListener::musicVolume() : AudioListener::effectsVolume());
    const float blend = std::clamp(s->spatialBlend, 0.f, 1.f);
    if (AudioListener* l = AudioListener::current(); l && blend > 0.f) {
        const Vector3 to = s->transform().position() - l->transform().position();
        const float d = to.magnitude();
        gain *= Attenuation(blend, d);
        // Constant-power pan by how far to the listener's right the source is.
        const float side = d > 1e-4f ? Vector3::Dot(to, l->transform().right()) / d * blend : 0.f;
        const float angle = (side + 1.f) * 0.25f * 3.14159265f;
        const auto left = static_cast<Uint8>(std::lround(255.f * std::clamp(std::cos(angle) * 1.41421356f, 0.f, 1.f)));
        const auto right = static_cast<Uint8>(std::lround(255.f * std::clamp(std::sin(angle) * 1.41421356f, 0.f, 1.f)));
        Mix_SetPanning(ch, left, right);
    }
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

int AudioDevice::PlayingVoices(const AudioSource* source) const {
    int n = 0;
    for (int ch = 0; ch < k_channels; ++ch)
        if (Live(ch) && (!source || m_voices[static_cast<size_t>(ch)].source.get() == source)) ++n;
    return n;
}

float AudioDevice::VoiceSeconds(const AudioSource& source) const {
    for (int ch = 0; ch < k_channels; ++ch) {
        const Voice& v = m_voices[static_cast<size_t>(ch)];
        if (Live(ch) && v.source.get() == &source && m_channels > 0 && m_frequency > 0)
            return static_cast<float>(v.chunk->alen) / static_cast<float>(sizeof(Sint16) * m_channels * m_frequency);
    }
    return -1.f;
}

int AudioDevice::VoiceVolume(const AudioSource& source) const {
    for (int ch = 0; ch < k_channels; ++ch)
        if (Live(ch) && m_voices[static_cast<size_t>(ch)].source.get() == &source) return Mix_Volume(ch, -1);
    return -1;
}

}  // namespace engine
