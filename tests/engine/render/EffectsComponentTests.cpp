// Particle systems and trails keep their state without a window: emission counts, lifetimes,
// gravity, play/stop, and the trail's points.

#include "tests/support/AllocationCounter.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using namespace engine;

constexpr double k_dt = 0.02;

void Advance(Runtime& rt, double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a quotient that comes out just under 55 for 1.1 s
    // still gives 55 frames and not 54.
    const int frames = static_cast<int>(seconds / k_dt + 0.5);
    for (int i = 0; i < frames; ++i) rt.Frame(k_dt);
}

// The system comes back on an inactive object, so a test must call SetActive(true) once its
// settings are made. The lifetime of 10 s outlasts the runs that keep it, so their particle count
// equals the number emitted, and with rate 0 a test gets only the emission it asks for.
ParticleSystem& MakeSystem(Runtime& rt, bool playOnAwake = true) {
    auto& o = rt.CreateObject("Dust");
    // Settings are made before the component is enabled (as a scene file would have them).
    o.SetActive(false);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    ps.lifetime = FloatRange(10.f);
    ps.rateOverTime = 0.f;
    return ps;
}

struct EmissionCase {
    const char* what;
    float rate;
    int burst;
    float duration;
    bool looping;
    int maxParticles;
    double seconds;
    // Particles alive after `seconds`. None dies within these runs, so this is all that were
    // emitted, cut off at maxParticles.
    int expected;
};

class ParticleEmission : public ::testing::TestWithParam<EmissionCase> {};

TEST_P(ParticleEmission, EmitsTheExpectedCount) {
    const EmissionCase& c = GetParam();
    Runtime rt;
    ParticleSystem& ps = MakeSystem(rt);
    ps.rateOverTime = c.rate;
    ps.burstCount = c.burst;
    ps.duration = c.duration;
    ps.looping = c.looping;
    ps.maxParticles = c.maxParticles;
    ps.sceneObject().SetActive(true);
    Advance(rt, c.seconds);
    EXPECT_EQ(ps.particleCount(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleEmission,
    ::testing::Values(EmissionCase{"rate only", 20.f, 0, 5.f, true, 200, 1.0, 20},
                      EmissionCase{"burst when playing starts", 0.f, 12, 5.f, true, 200, 0.1, 12},
                      EmissionCase{"burst again each looping cycle", 0.f, 5, 0.5f, true, 200, 1.1, 15},
                      EmissionCase{"one cycle without looping", 10.f, 5, 0.5f, false, 200, 2.0, 10},
                      EmissionCase{"pool limit", 100.f, 50, 5.f, true, 30, 1.0, 30}),
    [](const auto& info) {
        std::string n = info.param.what;
        // Test names may hold only letters, digits and underscores, so "rate only" becomes
        // "rate_only". The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ParticleSystem, StopEndsEmissionAndParticlesLiveOutTheirLifetime) {
    Runtime rt;
    ParticleSystem& ps = MakeSystem(rt);
    ps.rateOverTime = 50.f;
    ps.lifetime = FloatRange(0.5f);
    ps.sceneObject().SetActive(true);
    Advance(rt, 0.4);
    // 0.4 s at 50 per second, and the oldest particle is still younger than 0.5 s.
    ASSERT_EQ(ps.particleCount(), 20);
    ps.Stop();
    // Stop clears isPlaying at once though particles are still out, unlike a non-looping system
    // that runs to its end.
    EXPECT_FALSE(ps.isPlaying());
    // At 0.6 s the particles born in the first 0.1 s are gone and the later ones remain. By 1.0 s
    // even those born last, at 0.4 s, have passed their lifetime.
    Advance(rt, 0.2);
    EXPECT_GT(ps.particleCount(), 0);
    EXPECT_LT(ps.particleCount(), 20);
    Advance(rt, 0.4);
    EXPECT_EQ(ps.particleCount(), 0);

    // Play starts a new cycle; Emit works whether playing or not.
    ps.Play();
    EXPECT_TRUE(ps.isEmitting());
    ps.Stop();
    ps.Emit(7);
    EXPECT_EQ(ps.particleCount(), 7);
    ps.Clear();
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystem, NonLoopingSystemStopsPlayingOnceItsParticlesAreGone) {
    Runtime rt;
    ParticleSystem& ps = MakeSystem(rt);
    ps.burstCount = 4;
    ps.looping = false;
    ps.duration = 0.2f;
    ps.lifetime = FloatRange(0.3f);
    ps.sceneObject().SetActive(true);
    rt.Frame(k_dt);
    EXPECT_TRUE(ps.isPlaying());
    // This lands between the end of the cycle at 0.2 s and the end of the burst's particles at
    // about 0.3 s, the span where isEmitting and isPlaying must differ.
    Advance(rt, 0.25);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "particles are still out";
    Advance(rt, 0.2);
    EXPECT_FALSE(ps.isPlaying());
}

TEST(ParticleSystem, NoPlayOnAwakeWaitsForPlay) {
    Runtime rt;
    ParticleSystem& ps = MakeSystem(rt, false);
    ps.rateOverTime = 50.f;
    ps.sceneObject().SetActive(true);
    Advance(rt, 0.5);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Play();
    Advance(rt, 0.5);
    // 0.5 s at 50 per second counted from Play: the half second of waiting is not made up for.
    EXPECT_EQ(ps.particleCount(), 25);
}

TEST(ParticleSystem, GravityPullsParticlesDownInWorldSpace) {
    Runtime rt;
    ParticleSystem& ps = MakeSystem(rt);
    // With no starting speed, all the movement comes from gravity.
    ps.startSpeed = FloatRange(0.f);
    ps.gravityModifier = 1.f;
    ps.sceneObject().transform().SetPosition({0.f, 10.f, 0.f});
    // Turned upside down: gravity still points down the world's Y.
    ps.sceneObject().transform().SetEulerAngles({180.f, 0.f, 0.f});
    ps.sceneObject().SetActive(true);
    ps.Emit(1);
    Advance(rt, 1.0);
    ASSERT_EQ(ps.particleCount(), 1);
    const ParticleSystem::Particle& p = ps.particles()[0];
    // 50 steps of 0.02 s add up to 1 s of gravity. The position needs a wider tolerance than the
    // velocity, since stepping can be off by half a step at the final speed: 0.02 * 9.81 / 2 is
    // about 0.098.
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.05f);
    // Explicit Euler over 50 steps lands slightly below the exact 10 - g/2.
    EXPECT_NEAR(p.position.y, 10.f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(p.position.x, 0.f, 1e-4f);
}

TEST(ParticleSystem, SameSeedGivesTheSameParticlesAndFramesDoNotAllocate) {
    // Each call builds its own Runtime, so the runs share no particles and only the seed differs
    // between them.
    auto positions = [](uint32_t seed, size_t* allocations) {
        Runtime rt;
        ParticleSystem& ps = MakeSystem(rt);
        ps.seed = seed;
        ps.rateOverTime = 30.f;
        ps.startSpeed = FloatRange(1.f, 3.f);
        ps.shapeAngle = 45.f;
        ps.sceneObject().SetActive(true);
        // The first 0.2 s run uncounted, so allocations made while starting up are not held
        // against the steady frames.
        Advance(rt, 0.2);
        {
            test_support::AllocationCounter counter;
            Advance(rt, 1.0);
            // The count is read inside the block, before the result vector below allocates.
            if (allocations) *allocations = counter.count();
        }
        std::vector<Vector3> out;
        for (const auto& p : ps.particles()) out.push_back(p.position);
        return out;
    };
    // Starts at a value that fails the check, so a count that was never written cannot pass as
    // zero.
    size_t allocations = 99;
    const auto a = positions(5, &allocations);
    const auto b = positions(5, nullptr);
    const auto c = positions(6, nullptr);
    // 1.2 s at 30 per second. The size is asserted first, so that two empty runs could not pass as
    // equal.
    ASSERT_EQ(a.size(), 36u);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(allocations, 0u);
}

TrailRenderer& MakeTrail(Runtime& rt) {
    auto& o = rt.CreateObject("Hand");
    auto& t = o.AddComponent<TrailRenderer>();
    t.time = 0.5f;
    t.minVertexDistance = 0.1f;
    return t;
}

TEST(TrailRenderer, RecordsMovementAndAgesPointsOut) {
    Runtime rt;
    TrailRenderer& t = MakeTrail(rt);
    Transform& tr = t.transform();
    // 0.06 per frame: every other frame is far enough from the last point.
    for (int i = 0; i < 10; ++i) {
        tr.SetPosition({0.06f * static_cast<float>(i), 0.f, 0.f});
        rt.Frame(k_dt);
    }
    // Points lie at x = 0, 0.12, 0.24, 0.36 and 0.48. The head is at 0.54, only 0.06 past the last
    // point, so it has not become a point itself.
    EXPECT_EQ(t.pointCount(), 5);
    EXPECT_NEAR(t.point(0).position.x, 0.f, 1e-5f);
    EXPECT_NEAR(t.point(4).position.x, 0.48f, 1e-5f);
    EXPECT_NEAR(t.head().x, 0.54f, 1e-5f);

    // Standing still adds nothing; after `time` seconds every point has aged out, and only the spot
    // where the object stands begins the next ribbon.
    Advance(rt, 0.3);
    // The first point was laid in the first frame and is now about 0.48 s old, just inside the 0.5
    // s limit.
    EXPECT_EQ(t.pointCount(), 5);
    Advance(rt, 0.3);
    ASSERT_EQ(t.pointCount(), 1);
    EXPECT_NEAR(t.point(0).position.x, 0.54f, 1e-5f);
    EXPECT_GT(t.point(0).time, Time::timeAsDouble() - t.time);
}

TEST(TrailRenderer, EmittingOffAddsNoPointsAndOnResumes) {
    Runtime rt;
    TrailRenderer& t = MakeTrail(rt);
    t.emitting = false;
    for (int i = 0; i < 10; ++i) {
        t.transform().SetPosition({static_cast<float>(i), 0.f, 0.f});
        rt.Frame(k_dt);
    }
    EXPECT_EQ(t.pointCount(), 0);
    t.emitting = true;
    for (int i = 0; i < 3; ++i) {
        t.transform().SetPosition({static_cast<float>(i), 1.f, 0.f});
        rt.Frame(k_dt);
    }
    // One point for each frame since emitting came back; the ten positions passed while it was off
    // are not filled in.
    EXPECT_EQ(t.pointCount(), 3);
    t.Clear();
    EXPECT_EQ(t.pointCount(), 0);
}

TEST(TrailRenderer, FullRingKeepsTheNewestPoints) {
    Runtime rt;
    TrailRenderer& t = MakeTrail(rt);
    // Long enough that points are dropped because the ring is full and not because of their age.
    t.time = 100.f;
    const int n = TrailRenderer::k_capacity + 20;
    for (int i = 0; i < n; ++i) {
        t.transform().SetPosition({static_cast<float>(i), 0.f, 0.f});
        rt.Frame(k_dt);
    }
    ASSERT_EQ(t.pointCount(), TrailRenderer::k_capacity);
    // Frame i lays its point at x = i, so with 20 more frames than room the points 0 to 19 are
    // overwritten. Index 0 is the oldest one left, and the last index is the newest.
    EXPECT_EQ(t.point(0).position.x, 20.f);
    EXPECT_EQ(t.point(TrailRenderer::k_capacity - 1).position.x, static_cast<float>(n - 1));
}

}  // namespace
