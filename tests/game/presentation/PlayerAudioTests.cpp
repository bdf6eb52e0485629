/*
 * Listens to the player through its audio source: a test notes the source's running one-shot
 * count, causes a sound by event, button or movement, and reads back the clips added after that
 * count. The first fixture covers sounds tied to player events, the second footsteps and landings,
 * which depend on the tag of the ground below. Both put recognisable clips into the component's
 * lists right after spawning, because the components start in the next frame.
 */
#include "PresentationTestSupport.h"

#include "game/player/PlayerStateManager.h"
#include "game/player/states/CrawlingPlayerState.h"
#include "game/player/states/WalkPlayerState.h"
#include "game/presentation/PlayerAudio.h"
#include "game/presentation/PlayerFootsteps.h"

#include <gmock/gmock.h>

#include <cmath>

namespace {

using namespace presentation_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class Audio : public PresentationScene {
protected:
    void SetUp() override {
        PresentationScene::SetUp();
        SpawnPlayer({0, 1, 5});
        audio = player->GetComponent<PlayerAudio>();
        ASSERT_NE(audio, nullptr);
        // The shipped player has no generic attack or lift voices; these stand in, so that the order of
        // a random sound and its single clip shows.
        audio->attack = {engine::Ref<engine::AudioClip>(Clip("audio/UIClick.wav"))};
        audio->lift = {engine::Ref<engine::AudioClip>(Clip("audio/DoubleJump.wav"))};
        // Has to come after the lists are filled: the component starts in the first of these
        // frames and should find them as if authored.
        Frames(3);
    }
    PlayerAudio* audio = nullptr;
};

// The events are invoked by hand, so no state change or input is involved and what is heard comes
// from the listeners alone.
TEST_F(Audio, EachEventPlaysItsClipsAndOnlyRandomOnesCutTheSource) {
    using Member = engine::Event<> PlayerEvents::*;
    struct Case {
        const char* event;
        // A pointer to member lets the table name an event before there is a player to take it
        // from.
        Member member;
        std::vector<std::string> clips;
        bool stops;
    };
    const Case cases[] = {
        {"OnJump", &PlayerEvents::OnJump, {"audio/Jump.wav"}, true},
        {"OnHurt", &PlayerEvents::OnHurt, {"audio/Hurt.wav"}, true},
        {"OnThrow", &PlayerEvents::OnThrow, {"audio/Throw.wav"}, false},
        {"OnStompStarted", &PlayerEvents::OnStompStarted, {"audio/Spin.wav"}, false},
        {"OnStompLanding", &PlayerEvents::OnStompLanding, {"audio/Stomp.wav"}, false},
        {"OnLedgeGrabbed", &PlayerEvents::OnLedgeGrabbed, {"audio/LedgeGrab.wav"}, false},
        {"OnLedgeClimbing", &PlayerEvents::OnLedgeClimbing, {"audio/DoubleJump.wav"}, true},
        {"OnBackflip", &PlayerEvents::OnBackflip, {"audio/Backflip.wav"}, true},
        {"OnPickUp", &PlayerEvents::OnPickUp, {"audio/DoubleJump.wav", "audio/PickUp.wav"}, true},
        {"OnSpin", &PlayerEvents::OnSpin, {"audio/UIClick.wav", "audio/Spin.wav"}, true},
        {"OnAirDive", &PlayerEvents::OnAirDive, {"audio/UIClick.wav", "audio/AirDive.wav"}, true},
        {"OnDie", &PlayerEvents::OnDie, {}, false},
        {"OnStompFalling", &PlayerEvents::OnStompFalling, {}, false},
        {"OnStompEnding", &PlayerEvents::OnStompEnding, {}, false},
    };
    engine::AudioSource& source = Source();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Both counts run on through the whole loop, so a case is judged by the difference and not
        // by what earlier cases played.
        const uint64_t shots = source.oneShotCount(), stops = source.stopCount();
        (player->playerEvents.*c.member).Invoke();
        // The order counts too, and an empty list demands that nothing was played.
        EXPECT_THAT(OneShotsSince(shots), ElementsAreArray(c.clips));
        // An event with two clips still stops the source once: OnPickUp adds two one-shots but a
        // single stop.
        EXPECT_EQ(source.stopCount() - stops, c.stops ? 1u : 0u);
        if (!c.clips.empty()) {
            EXPECT_FLOAT_EQ(source.lastOneShotVolume(), source.volume) << "full volume";
        }
        EXPECT_EQ(source.playCount(), 0u) << "the source's own clip is never started";
    }
}

TEST_F(Audio, ARealJumpSoundsAtTakeOff) {
    const uint64_t shots = Source().oneShotCount();
    Button(k_jump, true);
    Frames(1);
    Button(k_jump, false);
    EXPECT_THAT(OneShotsSince(shots), ElementsAre("audio/Jump.wav"));
}

TEST_F(Audio, AnEmptyEntryPickedFromAListPlaysNothing) {
    // A list with one null entry, unlike an empty list: the random pick must land on the entry and
    // then find no clip.
    audio->jump = {engine::Ref<engine::AudioClip>()};
    const uint64_t shots = Source().oneShotCount(), stops = Source().stopCount();
    player->playerEvents.OnJump.Invoke();
    EXPECT_EQ(Source().oneShotCount(), shots);
    EXPECT_EQ(Source().stopCount(), stops) << "nothing is cut either";
}

class Footsteps : public PresentationScene {
protected:
    // Distinct defaults and landings, so that each set shows which one was chosen.
    void Spawn(engine::Vector3 at) {
        SpawnPlayer(at);
        footsteps = player->GetComponent<PlayerFootsteps>();
        ASSERT_NE(footsteps, nullptr);
        footsteps->defaultFootsteps = {engine::Ref<engine::AudioClip>(Clip("audio/UIClick.wav"))};
        footsteps->defaultLandings = {engine::Ref<engine::AudioClip>(Clip("audio/Land.wav"))};
        // Landings alone are replaced here. The footstep lists keep the prefab's clips, which the
        // walking test recognises by part of their path.
        for (auto& surface : footsteps->surfaces) {
            if (surface.tag == "Surface/Grass") surface.landings = {engine::Ref<engine::AudioClip>(Clip("audio/Stomp.wav"))};
            if (surface.tag == "Surface/Wood") surface.landings = {engine::Ref<engine::AudioClip>(Clip("audio/Spring.wav"))};
        }
    }
    PlayerFootsteps* footsteps = nullptr;
};

TEST_F(Footsteps, WalkingPlaysTheGroundsSetEveryStride) {
    // Starts on the untagged floor, so that walking along +Z crosses both borders, at z 0 and z
    // 30.
    Spawn({0, 1, -8});
    // Time for the drop to end, so that a landing sound falls before the count taken below.
    Frames(20);
    struct Step {
        std::string clip;
        float z;
        bool walking;
    };
    std::vector<Step> steps;
    Stick(1);
    uint64_t seen = Source().oneShotCount();
    // Stops at z 55, short of the wooden floor's end at 60. The 900 frames, 15 seconds, keep a
    // stuck player from looping forever.
    for (int i = 0; i < 900 && player->transform().position().z < 55; ++i) {
        Frames(1);
        for (const std::string& clip : OneShotsSince(seen))
            steps.push_back({clip, player->transform().position().z, In<WalkPlayerState>()});
        seen = Source().oneShotCount();
    }
    ASSERT_GT(player->transform().position().z, 50) << "the stick walks the player along +Z";
    // From -8 to past 50 is 58 units, about 46 strides of 1.25; asking for more than 40 leaves
    // room for overshoot.
    ASSERT_GT(steps.size(), 40u);
    EXPECT_FLOAT_EQ(Source().lastOneShotVolume(), 0.5f * Source().volume) << "footstepVolume";
    // One frame's travel at top speed, with half as much again for slack. A step is noticed at the
    // end of a frame, so a gap may exceed the stride by about this much.
    const float maxPerFrame = player->stats()->current()->topSpeed * k_dt * 1.5f;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step at z " + std::to_string(steps[i].z));
        EXPECT_TRUE(steps[i].walking);
        const std::string& clip = steps[i].clip;
        // A footstep is chosen by the ground it is taken on; the border itself may go either way.
        if (steps[i].z < -0.6f) {
            EXPECT_EQ(clip, "audio/UIClick.wav") << "untagged ground: the defaults";
        } else if (steps[i].z > 0.6f && steps[i].z < 29.4f) {
            EXPECT_NE(clip.find("FootstepGrass"), std::string::npos) << clip;
        } else if (steps[i].z > 30.6f) {
            EXPECT_NE(clip.find("FootstepWood"), std::string::npos) << clip;
        }
        if (i > 0) {
            const float gap = steps[i].z - steps[i - 1].z;
            EXPECT_GE(gap, 1.25f - 1e-3f);
            EXPECT_LT(gap, 1.25f + maxPerFrame);
        }
    }
}

TEST_F(Footsteps, TheFirstWalkingFrameFarFromTheOriginStepsAtOnce) {
    Spawn({0, 1, 10});
    Frames(20);
    Stick(1);
    uint64_t shots = 0;
    // The count is renewed after each frame that is not yet walking, so it ends up holding the
    // value from just before the first walking frame. The spawn at z 10 is already well over one
    // stride from the origin.
    ASSERT_TRUE(FramesUntil(
        [&] {
            if (In<WalkPlayerState>()) return true;
            shots = Source().oneShotCount();
            return false;
        },
        30));
    EXPECT_EQ(OneShotsSince(shots).size(), 1u) << "the last footstep is taken to be at the origin";
}

TEST_F(Footsteps, CrawlingMakesNoFootsteps) {
    Spawn({0, 1, 5});
    Frames(20);
    Button(k_crouch, true);
    Frames(5);
    Stick(1);
    ASSERT_TRUE(FramesUntil([&] { return In<CrawlingPlayerState>(); }, 60));
    const float from = player->transform().position().z;
    const uint64_t shots = Source().oneShotCount();
    Frames(120);
    ASSERT_TRUE(In<CrawlingPlayerState>());
    // More than 3 units is over two strides of 1.25, so a walking player would have been heard by
    // now.
    ASSERT_GT(player->transform().position().z - from, 3) << "it moves";
    EXPECT_THAT(OneShotsSince(shots), IsEmpty());
}

TEST_F(Footsteps, LandingPlaysTheSetOfTheGroundButNotInWater) {
    struct Case {
        const char* ground;
        engine::Vector3 from;
        std::vector<std::string> clips;
    };
    const Case cases[] = {
        {"grass", {0, 4, 10}, {"audio/Stomp.wav"}},
        {"wood", {0, 4, 45}, {"audio/Spring.wav"}},
        {"untagged", {0, 4, -10}, {"audio/Land.wav"}},
        {"water", k_water, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ground);
        // Replaces the scene for a fresh start; Spawn then renews `player` and `footsteps`, which
        // pointed into the previous one.
        SetUp();
        Spawn(c.from);
        // One frame starts the components while the player is still in the air, so the count
        // precedes the landing.
        Frames(1);
        const uint64_t shots = Source().oneShotCount();
        ASSERT_TRUE(FramesUntil([&] { return player->isGrounded(); }, 120));
        EXPECT_THAT(OneShotsSince(shots), ElementsAreArray(c.clips));
        if (!c.clips.empty()) {
            EXPECT_FLOAT_EQ(Source().lastOneShotVolume(), 0.5f * Source().volume);
        } else {
            // Shows that the silence belongs to a landing in water and not to one on dry floor.
            EXPECT_TRUE(player->onWater());
        }
    }
}

}  // namespace
