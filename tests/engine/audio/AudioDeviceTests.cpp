/*
 * Opens a real SDL_mixer device, on SDL's dummy driver in nearly all cases, and compares its
 * voices with what sources and the listener ask for. Calls such as Play, PlayOneShot and Stop are
 * made on an AudioSource, and the device, added to the runtime as a subsystem, acts on them during
 * rt.Frame; a test therefore runs a frame before it reads voice counts or volumes. The driver
 * comes from an environment variable that must be set before the device is created. Listener
 * volume and pause are static, so tests put them back.
 */
#include "WavBytes.h"

#include "tests/support/AllocationCounter.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

using namespace engine;

namespace {

constexpr double k_dt = 1.0 / 60.0;

// Sets SDL_AUDIODRIVER (or unsets it) for one test and puts back what was there.
class DriverEnv {
public:
    explicit DriverEnv(const char* value) {
        // The old value is copied into a string before the variable changes, because the pointer
        // from getenv may not stay valid after setenv.
        if (const char* v = std::getenv("SDL_AUDIODRIVER")) m_previous = v;
        if (value) ::setenv("SDL_AUDIODRIVER", value, 1);
        else ::unsetenv("SDL_AUDIODRIVER");
    }
    ~DriverEnv() {
        if (m_previous) ::setenv("SDL_AUDIODRIVER", m_previous->c_str(), 1);
        else ::unsetenv("SDL_AUDIODRIVER");
    }

private:
    // Without a value when the variable was not set, which is not the same as set to an empty
    // text; the destructor then unsets it again.
    std::optional<std::string> m_previous;
};

struct LogCapture {
    LogCapture() {
        // The sink keeps `this`, so the capture must stay at one address and be removed from the
        // log before it goes away.
        id = Log::AddSink([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { Log::RemoveSink(id); }
    int Count(std::string_view word) const {
        int n = 0;
        // A line counts once, however often it holds the word.
        for (auto& l : lines) n += l.find(word) != std::string::npos;
        return n;
    }
    int id;
    std::vector<std::string> lines;
};

TEST(AudioDeviceOpen, FallsBackToTheDummyDriverWithOneLogLine) {
    // Unset: the default driver on a machine with a sound card; here, without one, the dummy driver.
    // A driver that does not exist forces the fallback on any machine.
    for (const char* asked : {static_cast<const char*>(nullptr), "no-such-driver"}) {
        SCOPED_TRACE(asked ? asked : "(unset)");
        DriverEnv env(asked);
        LogCapture log;
        {
            ::testing::internal::CaptureStderr();
            // The ALSA library prints to stderr by itself and not through the engine's log, so
            // stderr is captured while the device is created.
            AudioDevice device;
            const std::string printed = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << "a driver without devices is not opened:\n" << printed;
            EXPECT_TRUE(device.open());
            EXPECT_FALSE(device.driver().empty());
            EXPECT_GT(device.frequency(), 0);
            const bool fellBack = log.Count("dummy audio driver") == 1;
            // With the variable unset the outcome depends on the machine, so a fallback is
            // demanded only for the made-up driver name. The check after this one holds for both.
            if (asked) {
                EXPECT_TRUE(fellBack);
            }
            EXPECT_EQ(device.driver() == "dummy", fellBack) << "one line when, and only when, it fell back";
            EXPECT_EQ(log.Count("Audio off"), 0);
        }
        // Read while `env` is still alive, so this shows what the device left behind and not what
        // the destructor restores.
        const char* now = std::getenv("SDL_AUDIODRIVER");
        if (asked) {
            EXPECT_STREQ(now, asked) << "the process keeps its own setting";
        } else {
            EXPECT_EQ(now, nullptr);
        }
    }
}

class Mixing : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a device.
        ASSERT_TRUE(device.open());
        // From here on the device takes part in the runtime's frames and focus changes.
        rt.AddSubsystem(&device);
        AudioListener::SetVolume(1.f);
        // With the listener at the origin, a source's x position is its distance.
        listener.transform().SetPosition(Vector3{0, 0, 0});
    }
    void TearDown() override {
        rt.RemoveSubsystem(&device);
        AudioListener::SetVolume(1.f);
    }
    std::unique_ptr<AudioClip> Clip(float seconds) {
        std::string error;
        auto c = AudioClip::FromWav(wavtest::Wav(seconds), error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // Counts the voices of `source` alone; PlayingVoices without an argument covers all sources.
    int Voices() const { return device.PlayingVoices(&source); }

    // The order of these members matters. They are built from top to bottom, so `env` chooses the
    // driver before `device` opens, and destroyed from bottom to top, so the device is gone before
    // the variable is put back.
    DriverEnv env{"dummy"};
    AudioDevice device;
    Runtime rt;
    AudioListener& listener = rt.CreateObject("Ears").AddComponent<AudioListener>();
    AudioSource& source = rt.CreateObject("Speaker").AddComponent<AudioSource>();
    // The dummy driver plays in real time: `clip` and `other` outlast any stall of a loaded machine
    // between two checks, `blip` ends at once.
    static constexpr float k_long = 20.f;
    std::unique_ptr<AudioClip> clip = Clip(k_long), other = Clip(k_long), blip = Clip(0.04f);
};

TEST_F(Mixing, VoicesFollowPlayOneShotAndStop) {
    source.clip = Ref<AudioClip>(clip.get());
    source.Play();
    source.PlayOneShot(clip.get());
    source.PlayOneShot(clip.get());  // same frame: both are heard
    rt.Frame(k_dt);
    EXPECT_EQ(Voices(), 3);

    source.Play();  // restarts the main clip, keeps the one-shots
    rt.Frame(k_dt);
    EXPECT_EQ(Voices(), 3);

    // Stop cuts the one-shots along with the main clip, so all three voices go.
    source.Stop();
    rt.Frame(k_dt);
    EXPECT_EQ(Voices(), 0);

    // Within one frame, order counts: a stop cuts what came before it only.
    source.Stop();
    source.PlayOneShot(clip.get());
    rt.Frame(k_dt);
    EXPECT_EQ(Voices(), 1);
    source.PlayOneShot(clip.get());
    source.Stop();
    rt.Frame(k_dt);
    EXPECT_EQ(Voices(), 0);
}

TEST_F(Mixing, LosingFocusHoldsEveryVoiceAndFocusResumesThem) {
    source.clip = Ref<AudioClip>(clip.get());
    source.loop = true;
    source.Play();
    rt.Frame(k_dt);
    ASSERT_EQ(Voices(), 1);
    // No frame runs between this call and the check, so the device must react to the change of
    // focus itself.
    rt.SetApplicationPaused(true);
    // Mix_Paused(-1) returns the number of paused channels, so 1 means that the single voice is
    // held.
    EXPECT_EQ(Mix_Paused(-1), 1) << "the sounding voice is held while out of focus";
    rt.SetApplicationPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Voices(), 1) << "the voice goes on where it was";

    // The game's pause and the loss of focus are two separate reasons to hold voices. Focus goes
    // and comes back while the game's pause is on, and its return may lift only its own hold.
    AudioListener::SetPause(true);
    rt.Frame(k_dt);
    rt.SetApplicationPaused(true);
    rt.SetApplicationPaused(false);
    EXPECT_GT(Mix_Paused(-1), 0) << "focus does not lift a pause the game asked for";
    AudioListener::SetPause(false);
    rt.Frame(k_dt);
    EXPECT_EQ(Mix_Paused(-1), 0);
}

TEST(AudioDeviceHold, FocusLostInSdlsFirstMillisecondHoldsTheVoicesToo) {
    // The game can lose focus while it starts; SDL's clock starts again with the device here.
    DriverEnv env("dummy");
    Runtime rt;
    AudioSource& source = rt.CreateObject("Speaker").AddComponent<AudioSource>();
    std::string error;
    auto clip = AudioClip::FromWav(wavtest::Wav(0.05f, 44100, 2), error);  // the device's own format: quick to load
    ASSERT_TRUE(clip) << error;
    source.clip = Ref<AudioClip>(clip.get());
    source.loop = true;
    // Asked for before a device exists; the voice starts in the first frame that runs with one.
    source.Play();
    // SDL_mixer marks a paused channel with the tick count of the pause, and 0 stands for not
    // paused. Restarting SDL brings the clock near 0, where a plain pause could go unnoticed.
    SDL_Quit();
    AudioDevice device;
    ASSERT_TRUE(device.open());
    rt.AddSubsystem(&device);
    rt.Frame(k_dt);
    rt.SetApplicationPaused(true);
    EXPECT_EQ(Mix_Paused(-1), 1) << "held from the first moment";
    rt.SetApplicationPaused(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    // `device` is declared after `rt` and so is destroyed first. It has to be taken out here, or
    // the runtime would still point to it.
    rt.RemoveSubsystem(&device);
}

TEST_F(Mixing, MixingKnownClipsDoesNotAllocate) {
    source.spatialBlend = 1.f;
    source.PlayOneShot(clip.get());  // each clip decodes once
    source.PlayOneShot(other.get());
    rt.Frame(k_dt);
    // Counting starts after the warm-up frame, so the first decoding of the two clips is left out.
    test_support::AllocationCounter allocations;
    for (int i = 0; i < 20; ++i) {
        source.Stop();
        source.PlayOneShot(clip.get());
        source.PlayOneShot(other.get(), 0.5f);
        rt.Frame(k_dt);
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Each round cuts the pair from the round before, so two voices remain after twenty rounds and
    // not forty.
    EXPECT_EQ(Voices(), 2);
}

TEST_F(Mixing, DisabledOrDestroyedSourcesAreCut) {
    source.PlayOneShot(clip.get());
    rt.Frame(k_dt);
    ASSERT_EQ(Voices(), 1);
    source.SetEnabled(false);
    rt.Frame(k_dt);
    EXPECT_EQ(device.PlayingVoices(), 0);

    // This source hides the fixture's clip of the same name for the rest of the test.
    AudioSource& other = rt.CreateObject("Other").AddComponent<AudioSource>();
    other.PlayOneShot(clip.get());
    rt.Frame(k_dt);
    ASSERT_EQ(device.PlayingVoices(), 1);
    rt.Destroy(&other.sceneObject());
    // Two frames are allowed for the object to be destroyed and its voice to be cut.
    rt.Frame(k_dt);
    rt.Frame(k_dt);
    EXPECT_EQ(device.PlayingVoices(), 0);
}

TEST_F(Mixing, VolumeIsSourceTimesListenerTimesDistance) {
    source.clip = Ref<AudioClip>(clip.get());
    source.loop = true;
    source.Play();
    // `expected` is volume times listener volume times distance gain, scaled to SDL_mixer's full
    // volume of 128. In the second row 0.5 * 0.5 * 128 = 32, and the distance of 50 changes
    // nothing because the blend is 0.
    struct Case {
        float volume, listenerVolume, spatialBlend, distance;
        bool mute;
        int expected;  // of 128
    } cases[] = {
        {1.f, 1.f, 0.f, 50.f, false, 128},
        {0.5f, 0.5f, 0.f, 50.f, false, 32},
        {1.f, 1.f, 1.f, 4.f, false, 32},    // 1/d beyond 1 unit
        {1.f, 1.f, 0.5f, 4.f, false, 80},   // half positional: 1 + (0.25 - 1) / 2
        {1.f, 1.f, 1.f, 0.5f, false, 128},  // inside the minimum distance
        {1.f, 1.f, 1.f, 600.f, false, 0},   // beyond the maximum distance
        {1.f, 1.f, 0.f, 0.f, true, 0},
    };
    // One looping voice serves all the cases, so new settings must reach a voice that is already
    // playing by the next frame.
    for (auto& c : cases) {
        source.volume = c.volume;
        AudioListener::SetVolume(c.listenerVolume);
        source.spatialBlend = c.spatialBlend;
        source.mute = c.mute;
        source.transform().SetPosition(Vector3{c.distance, 0, 0});
        rt.Frame(k_dt);
        EXPECT_EQ(device.VoiceVolume(source), c.expected)
            << "volume " << c.volume << ", listener " << c.listenerVolume << ", blend " << c.spatialBlend << ", d " << c.distance;
    }
}

TEST_F(Mixing, PitchPlaysAResampledCopy) {
    for (float pitch : {1.f, 2.f, 0.5f}) {
        source.pitch = pitch;
        // Cuts the voice of the previous pitch, so that the length read below belongs to the new
        // one.
        source.Stop();
        source.PlayOneShot(clip.get());
        rt.Frame(k_dt);
        // The 20 s clip lasts 10 s at pitch 2 and 40 s at pitch 0.5.
        EXPECT_NEAR(device.VoiceSeconds(source), k_long / pitch, 0.005f) << "pitch " << pitch;
    }
}

TEST_F(Mixing, LoopingVoicesKeepPlayingAndShortOnesEnd) {
    source.clip = Ref<AudioClip>(blip.get());
    source.loop = true;
    source.Play();
    AudioSource& once = rt.CreateObject("Once").AddComponent<AudioSource>();
    once.PlayOneShot(blip.get());
    rt.Frame(k_dt);
    ASSERT_EQ(Voices(), 1);  // the one-shot may be over already on a loaded machine
    // The dummy driver consumes samples in real time: wait for the clip's 0.04 s to be played, however
    // long a loaded machine takes (the limit only keeps a broken mixer from hanging the test).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // No frame runs inside this loop, so the voice has to end by itself as its samples are played.
    while (device.PlayingVoices(&once) > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A further frame must neither bring the finished one-shot back nor drop the looping voice.
    rt.Frame(k_dt);
    EXPECT_EQ(device.PlayingVoices(&once), 0);
    EXPECT_EQ(Voices(), 1) << "the looping clip is still there";
}

TEST(AudioDeviceAttenuation, FlatSourcesIgnoreDistance) {
    // The arguments are blend and distance. At blend 1 the gain is 1 / distance, so 2 units give
    // 0.5, but at the maximum distance it is cut to 0 and not left at a small remainder.
    EXPECT_FLOAT_EQ(AudioDevice::Attenuation(0.f, 1000.f), 1.f);
    EXPECT_FLOAT_EQ(AudioDevice::Attenuation(1.f, 2.f), 0.5f);
    EXPECT_FLOAT_EQ(AudioDevice::Attenuation(1.f, AudioDevice::k_maxDistance), 0.f);
}

}  // namespace
