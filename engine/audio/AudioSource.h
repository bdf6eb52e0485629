#pragma once
// A point that plays clips: one looping or single main clip, plus any number of one-shots layered
// over it. The component holds the whole playing state (so headless runs and tests can read it); the
// audio device, when there is one, mixes what the sources say they play.

#include "engine/assets/SchemaFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    float volume = 1.f;        // 0..1
    float pitch = 1.f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;  // plays `clip` when enabled
    float spatialBlend = 0.f;  // 0: flat; 1: fully positional, attenuated from the listener
    bool music = false;        // follows the music volume instead of the effects volume

    static void Describe(Schema<AudioSource>& s);

    // Starts `clip` from the beginning (restarting it when it already plays).
    void Play();
    // Layers `c` over whatever plays, at volume × volumeScale; Stop() cuts it too.
    void PlayOneShot(AudioClip* c, float volumeScale = 1.f);
    void Stop();
    // The main clip or a one-shot is still sounding.
    bool isPlaying() const;
    // Seconds into the main clip.
    float time() const { return m_time; }

    // What has been asked of this source, for tests and for the device.
    uint64_t playCount() const { return m_playCount; }
    uint64_t oneShotCount() const { return m_oneShotCount; }
    AudioClip* lastOneShot() const { return m_lastOneShot.get(); }
    float lastOneShotVolume() const { return m_lastOneShotVolume; }
    // Grows on every Stop(), so a device can cut the voices it started before.
    uint64_t stopCount() const { return m_stopCount; }
    // The play and one-shot counts when Stop() was last called: what came before it was cut.
    uint64_t playsAtLastStop() const { return m_playsAtStop; }
    uint64_t oneShotsAtLastStop() const { return m_oneShotsAtStop; }

    // The last one-shots asked for, so a device that looks once per frame hears every one of them
    // (a sound and its single clip are often asked for in the same frame). Serial n is the n-th
    // one-shot of this source (1-based); only the newest k_oneShotHistory are kept.
    static constexpr size_t k_oneShotHistory = 8;
    struct OneShot {
        Ref<AudioClip> clip;
        float volume = 0.f;       // volume × volumeScale at the time of the call
        float volumeScale = 1.f;  // as asked; a device follows later changes of `volume`
    };
    // Null when serial n is out of the history.
    const OneShot* oneShot(uint64_t serial) const;

    // The sources that are enabled on active objects, in the order they were enabled.
    static const std::vector<AudioSource*>& enabledSources();

    // What a device has already acted upon; only the device writes it.
    struct DeviceCursor {
        uint64_t play = 0, oneShot = 0, stop = 0;
    };
    DeviceCursor deviceCursor;

    ~AudioSource() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool m_playing = false;
    float m_time = 0.f;
    float m_oneShotsUntil = 0.f;  // unscaled time when the last one-shot ends
    uint64_t m_playCount = 0;
    uint64_t m_oneShotCount = 0;
    uint64_t m_stopCount = 0;
    uint64_t m_playsAtStop = 0, m_oneShotsAtStop = 0;
    Ref<AudioClip> m_lastOneShot;
    float m_lastOneShotVolume = 0.f;
    std::array<OneShot, k_oneShotHistory> m_oneShots;
};

}  // namespace engine
