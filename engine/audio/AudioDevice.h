#pragma once
// The sound output: an engine subsystem that opens SDL audio through SDL2_mixer and, once per frame
// after the late updates, mixes what the audio sources say they play. Sources stay the truth: a Play
// starts a voice, a Stop or a disabled source cuts its voices, and every frame each voice takes
// source volume × one-shot scale × listener volume × distance attenuation (for positional sources).
//
// Opening never fails the game: when the default driver lists no output device or cannot open (no
// sound card), the device switches to SDL's dummy driver and says so once in the log; when even that
// fails it stays silent. Losing focus or pausing the listener holds every voice where it is.
// Optional: headless runs and tests work without it, since sources keep their own playing state.
// One device at a time (it owns SDL's audio subsystem). The mixer has no per-channel rate, so a
// pitch other than 1 plays a resampled copy of the clip, made once per clip and pitch step of 0.05.

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

struct Mix_Chunk;

namespace engine {

class AudioClip;
class AudioSource;

class AudioDevice final : public Subsystem {
public:
    static constexpr int k_channels = 32;
    // Positional sources are at full volume up to k_minDistance and fall off as minDistance / d
    // beyond it, reaching silence at k_maxDistance.
    static constexpr float k_minDistance = 1.f;
    static constexpr float k_maxDistance = 500.f;

    AudioDevice();
    ~AudioDevice() override;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Open with a device behind it (possibly the dummy driver); false when silent.
    bool open() const { return m_open; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"); empty when silent.
    const std::string& driver() const { return m_driver; }
    int frequency() const { return m_frequency; }

    void Render() override;
    // Sound stops while the game is not in focus, and goes on where it was when focus returns.
    void OnApplicationPause(bool paused) override;

    // Gain of a source `distance` away from the listener, before volumes: 1 for flat sources.
    static float Attenuation(float spatialBlend, float distance);

    // For tests and diagnostics: voices that are sounding, of one source or of all (null).
    int PlayingVoices(const AudioSource* source = nullptr) const;
    // Mixer volume (0..128) of the first sounding voice of a source, -1 when it has none.
    int VoiceVolume(const AudioSource& source) const;
    // Seconds of sound in the first sounding voice of a source (after pitch), -1 when it has none.
    float VoiceSeconds(const AudioSource& source) const;

private:
    struct Voice {
        Ref<AudioSource> source;
        Mix_Chunk* chunk = nullptr;
        float scale = 1.f;  // one-shot volume scale; 1 for the main clip
        bool main = false;
    };
    struct ChunkDeleter {
        void operator()(Mix_Chunk* c) const;
    };

    void Sync(AudioSource& source);
    void Start(AudioSource& source, AudioClip& clip, float scale, bool main, bool loop);
    void Halt(const AudioSource* source, bool mainOnly);
    Mix_Chunk* Decode(AudioClip& clip);
    Mix_Chunk* Pitched(AudioClip& clip, Mix_Chunk& plain, float pitch);
    void ApplyVolume(int channel);
    bool Live(int channel) const;
    void Hold(bool held);

    bool m_open = false;
    std::string m_driver;
    int m_frequency = 0;
    int m_channels = 0;
    bool m_outOfFocus = false;
    bool m_listenerPaused = false;
    bool m_held = false;  // out of focus or the listener paused: every voice holds where it is
    std::array<Voice, k_channels> m_voices;
    // Decoded once per clip, by instance id; owned here so a voice never outlives its samples.
    std::unordered_map<uint64_t, std::unique_ptr<Mix_Chunk, ChunkDeleter>> m_chunks;
    std::map<std::pair<uint64_t, int>, std::unique_ptr<Mix_Chunk, ChunkDeleter>> m_pitched;
};

}  // namespace engine
