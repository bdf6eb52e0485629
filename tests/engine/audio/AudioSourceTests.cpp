/*
 * Drives an AudioSource through whole runtime frames and checks what it reports about playback.
 * The fixture builds two clips from in-memory WAV bytes, 0.2 s and 0.4 s long, and advances time
 * in 1/60 s steps until a clip should have ended. The assertions read the source's own state and
 * counters, so no sound output is examined.
 */
#include "WavBytes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

constexpr double k_dt = 1.0 / 60.0;

class SourceState : public ::testing::Test {
protected:
    std::unique_ptr<AudioClip> Clip(float seconds) {
        std::string error;
        auto c = AudioClip::FromWav(wavtest::Wav(seconds), error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // The 1e-9 slack absorbs rounding in the summed steps, which could otherwise add a frame: 0.3
    // s gives 18 frames.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += k_dt) rt.Frame(k_dt);
    }
    Runtime rt;
    // The reference points into rt, so rt has to be declared, and thus constructed, first.
    AudioSource& source = rt.CreateObject("Speaker").AddComponent<AudioSource>();
    std::unique_ptr<AudioClip> shortClip = Clip(0.2f), longClip = Clip(0.4f);
};

TEST_F(SourceState, OneShotsLayerAndEachIsKeptForTheDevice) {
    source.PlayOneShot(shortClip.get());
    source.volume = 0.5f;
    source.PlayOneShot(longClip.get(), 0.5f);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.oneShotCount(), 2u);
    ASSERT_TRUE(source.oneShot(1) && source.oneShot(2));
    EXPECT_EQ(source.oneShot(1)->clip.get(), shortClip.get());
    EXPECT_EQ(source.oneShot(2)->clip.get(), longClip.get());
    // Source volume 0.5 times the call's scale 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(source.oneShot(2)->volume, 0.25f);
    EXPECT_FLOAT_EQ(source.oneShot(2)->volumeScale, 0.5f);
    EXPECT_EQ(source.oneShot(3), nullptr);

    Run(0.3);
    EXPECT_TRUE(source.isPlaying()) << "the longer one-shot still sounds";
    // Now 27 frames, 0.45 s in all, have passed the 0.4 s clip.
    Run(0.15);
    EXPECT_FALSE(source.isPlaying());

    // Only the newest few are kept.
    for (int i = 0; i < 10; ++i) source.PlayOneShot(shortClip.get());
    // Numbering goes on from 2, so the ten new one-shots are 3 to 12 and number 4 has already been
    // dropped.
    EXPECT_EQ(source.oneShot(4), nullptr);
    EXPECT_NE(source.oneShot(12 - AudioSource::k_oneShotHistory + 1), nullptr);
    EXPECT_NE(source.oneShot(12), nullptr);
}

TEST_F(SourceState, StopCutsTheMainClipAndEveryOneShot) {
    source.clip = Ref<AudioClip>(longClip.get());
    source.Play();
    source.PlayOneShot(longClip.get());
    rt.Frame(k_dt);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.stopCount(), 1u);
    EXPECT_EQ(source.playsAtLastStop(), 1u);
    EXPECT_EQ(source.oneShotsAtLastStop(), 1u);
    // What comes after a stop plays again.
    source.PlayOneShot(shortClip.get());
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(SourceState, LoopingClipKeepsPlayingAndANonLoopingOneEnds) {
    source.clip = Ref<AudioClip>(shortClip.get());
    source.loop = true;
    source.Play();
    Run(1.0);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_LT(source.time(), 0.2f);
    source.loop = false;
    // 0.25 s outlasts whatever was left of the 0.2 s clip.
    Run(0.25);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.f);
}

TEST_F(SourceState, DisablingSilencesAndUnlistsTheSource) {
    source.clip = Ref<AudioClip>(longClip.get());
    source.Play();
    auto listed = [&] {
        auto& all = AudioSource::enabledSources();
        return std::find(all.begin(), all.end(), &source) != all.end();
    };
    EXPECT_TRUE(listed());
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(listed());
    // Set only while disabled, so enabling is what starts the clip.
    source.playOnAwake = true;
    source.SetEnabled(true);
    EXPECT_TRUE(listed());
    EXPECT_TRUE(source.isPlaying()) << "play on awake starts the clip when enabled again";
}

}  // namespace
