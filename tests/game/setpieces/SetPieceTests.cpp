// The set pieces' timings: the scenarist's delay and repeating timer, the spinner per physics step, the
// water scroll, and the thrower's hand.

#include "game/setpieces/AnimationScenarist.h"
#include "game/setpieces/BriskRotator.h"
#include "game/setpieces/ProjectilesThrower.h"
#include "game/setpieces/WaterAnimating.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Seconds (of a 60 fps clock) at which the animator saw "Enabled" turn on and "Timer" fire.
struct ScenaristRun {
    // Minus one means that the switch was not seen; real times start at 1/60, so the two cannot be
    // confused.
    float enabledAt = -1;
    std::vector<float> timers;
    float speed = 0;
};

// Names and values pair up by index. The harness plays the part of the animator's consumer: it
// notes the time of each trigger and clears it.
ScenaristRun RunScenarist(std::vector<std::string> names, std::vector<float> values, float seconds) {
    Runtime rt;
    SceneObject& o = rt.CreateObject("set piece", nullptr);
    // The object stays inactive until both lists are filled, so that the scenarist starts with its
    // entries in place.
    o.SetActive(false);
    auto& animator = o.AddComponent<Animator>();
    auto& scenarist = o.AddComponent<QVS::BRISKSET::AnimationScenarist>();
    scenarist.names = std::move(names);
    scenarist.values = std::move(values);
    o.SetActive(true);
    ScenaristRun run;
    const int frames = static_cast<int>(std::lround(seconds * 60));
    // Frames count from 1, so t is the time at the end of the frame; 12 seconds make 720 frames.
    for (int i = 1; i <= frames; ++i) {
        rt.Frame(1.0 / 60);
        const float t = static_cast<float>(i) / 60;
        if (run.enabledAt < 0 && animator.GetBool("Enabled")) run.enabledAt = t;
        if (animator.GetTrigger("Timer")) {
            run.timers.push_back(t);
            // A trigger left set would be counted again on each following frame.
            animator.ResetTrigger("Timer");
        }
    }
    run.speed = animator.GetFloat("Speed");
    return run;
}

TEST(Scenarist, DelayStartsTheAnimatorAndTheTimerRepeatsShiftedByADelayBeforeIt) {
    // The delay of 2 comes before the timer and shifts it: 2 + 3 = 5, then 8 and 11. The next
    // would be 14, past the 12 seconds run, hence exactly three.
    const ScenaristRun a = RunScenarist({"Delay", "Timer", "Speed"}, {2, 3, 1.5f}, 12);
    EXPECT_NEAR(a.enabledAt, 2, 0.02f);
    ASSERT_EQ(a.timers.size(), 3u);
    // Each repeat is scheduled when the last one ran, so it may come up to a frame later per repeat.
    constexpr float k_frame = 1.f / 60;
    EXPECT_NEAR(a.timers[0], 5, 0.02f);
    EXPECT_NEAR(a.timers[1], 8, 0.02f + k_frame);
    EXPECT_NEAR(a.timers[2], 11, 0.02f + 2 * k_frame);
    EXPECT_FLOAT_EQ(a.speed, 1.5f) << "other entries are animator floats";

    const ScenaristRun b = RunScenarist({"Timer", "Delay"}, {3, 2}, 7);
    EXPECT_NEAR(b.enabledAt, 2, 0.02f);
    ASSERT_GE(b.timers.size(), 2u);
    EXPECT_NEAR(b.timers[0], 3, 0.02f) << "a delay after the timer does not shift it";
    EXPECT_NEAR(b.timers[1], 6, 0.02f + k_frame);

    const ScenaristRun c = RunScenarist({"Delay", "Speed"}, {1, 2}, 6);
    EXPECT_TRUE(c.timers.empty()) << "no timer entry, no trigger";
    EXPECT_NEAR(c.enabledAt, 1, 0.02f);

    // There are two names but one value, so Timer has no partner at index 1.
    const ScenaristRun d = RunScenarist({"Delay", "Timer"}, {1}, 4);
    EXPECT_NEAR(d.enabledAt, 1, 0.02f);
    EXPECT_TRUE(d.timers.empty()) << "a name without a value is skipped";
}

TEST(BriskRotator, TurnsItsStepPerPhysicsStepWhateverTheFrameRate) {
    // One frame time is longer than the 0.02 s physics step and one is shorter, so some frames
    // hold two steps and others none. The angle must come out the same.
    for (double dt : {1.0 / 30, 1.0 / 144}) {
        Runtime rt;
        SceneObject& o = rt.CreateObject("spinner");
        auto& spinner = o.AddComponent<QVS::BRISKSET::Rotator>();
        // Two degrees per step over 20 steps give the 40 degrees expected below; the amount is not
        // scaled by the frame time.
        spinner.direction = {0, 2, 0};
        SceneObject& w = rt.CreateObject("world spinner");
        // The roll makes the object's own up differ from the world's. Without it, turning about
        // either axis would give the same result.
        w.transform().SetRotation(Quaternion::Euler(0, 0, 90));
        auto& world = w.AddComponent<QVS::BRISKSET::Rotator>();
        world.direction = {0, 2, 0};
        world.localAxis = false;
        // The end is measured from the current fixed time, and the small slack keeps rounding in
        // the sum from asking for an extra step.
        const float start = Time::fixedTime();
        while (Time::fixedTime() - start < 0.4f - 1e-4f) rt.Frame(dt);  // 20 steps of 0.02 s
        EXPECT_NEAR(Quaternion::Angle(o.transform().rotation(), Quaternion::Euler(0, 40, 0)), 0, 0.01f) << "dt " << dt;
        // About world up, after the roll: the roll stays, the object yaws.
        EXPECT_NEAR(Quaternion::Angle(w.transform().rotation(), Quaternion::Euler(0, 40, 0) * Quaternion::Euler(0, 0, 90)), 0,
                    0.01f);
    }
}

TEST(WaterScroll, StartsAtZeroThenScrollsByTheSmoothnessPerSecond) {
    Runtime rt;
    Material material;
    // A starting offset other than zero shows that the component clears it instead of scrolling on
    // from it.
    material.textureOffset = {5, 5};
    SceneObject& o = rt.CreateObject("water");
    auto& water = o.AddComponent<WaterAnimating>();
    water.animatedMaterial.Reset(&material);
    water.xSpeed = 0;
    water.ySpeed = 0;
    water.ySmoothness = 0.1f;
    // With the 59 frames below this makes one full second, and this frame scrolls too: 59 frames
    // alone would leave y near 0.0983, outside the tolerance.
    rt.Frame(1.0 / 60);
    for (int i = 0; i < 59; ++i) rt.Frame(1.0 / 60);
    // The x rate is not set in this test, so 0.2 pins the component's default.
    EXPECT_NEAR(material.textureOffset.x, 0.2f, 1e-4f);
    EXPECT_NEAR(material.textureOffset.y, 0.1f, 1e-4f);
}

TEST(Thrower, AnEmptyHandSkipsTheThrowAndSaysSoOnce) {
    Runtime rt;
    std::vector<std::string> lines;
    const int sink = Log::AddSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    SceneObject& o = rt.CreateObject("thrower");
    SceneObject& hand = rt.CreateObject("hand", &o.transform());
    auto& thrower = o.AddComponent<ProjectilesThrower>();
    thrower.projectileSpawnParent.Reset(&hand.transform());
    rt.Frame(1.0 / 60);
    thrower.ThrowProjectile();
    thrower.ThrowProjectile();
    // The sink writes into the local list by reference, so it has to go before that list does.
    Log::RemoveSink(sink);
    int said = 0;
    // Each match adds one, so two empty throws must leave a single line.
    for (auto& l : lines) said += l.find("nothing in the hand") != std::string::npos;
    EXPECT_EQ(said, 1);

    // A projectile in the hand is let go, with gravity and a push along its forward.
    SceneObject& rock = rt.CreateObject("rock", &hand.transform());
    auto& body = rock.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    // The rock sits at its parent's origin, so moving the hand carries it to the same world
    // position.
    hand.transform().SetPosition({1, 2, 3});
    thrower.impulsePower = 50;
    thrower.ThrowProjectile();
    EXPECT_EQ(rock.transform().parent(), nullptr);
    EXPECT_EQ(rock.transform().position(), (Vector3{1, 2, 3})) << "keeps its world pose";
    EXPECT_FALSE(body.isKinematic);
    EXPECT_TRUE(body.useGravity);
    // A frame of 1/60 s is shorter than a physics step and may pass without one. The loop waits
    // for the first step, when the push reaches the velocity, and gives up after five frames.
    const float stepped = Time::fixedTime();
    for (int i = 0; i < 5 && Time::fixedTime() == stepped; ++i) rt.Frame(1.0 / 60);
    EXPECT_GT(body.velocity().z, 0.5f) << "pushed forward";
}

}  // namespace
