// The endless course's layout: the player's jump envelope, the same course from the same seed, every
// joint within reach over many seeds, and a course that gets harder with distance.

#include "game/player/PlayerStats.h"
#include "game/runner/RunnerGenerator.h"
#include "game/runner/RunnerReach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

RunnerReach ShippedReach() { return RunnerReach::FromStats(KESTRELBAY::StrideKit::PlayerStats{}); }

// A library like the shipped one: a rest chunk, flat and stepped chunks, and harder ones that come later.
std::vector<RunnerChunkShape> Library() {
    std::vector<RunnerChunkShape> chunks;
    auto add = [&](const char* name, float length, float exit, float from, float gap, float rise, bool rest = false) {
        RunnerChunkShape c;
        c.name = name;
        c.length = length;
        c.exitHeight = exit;
        c.minDistance = from;
        c.innerGap = gap;
        c.innerRise = rise;
        c.checkpoint = rest;
        chunks.push_back(c);
    };
    add("rest", 14, 0, 0, 0, 0, true);
    add("flat", 20, 0, 0, 0, 0);
    add("gap", 18, 0, 0, 2.5f, 0);
    add("stairsUp", 18, 3, 0, 0, 1);
    add("stairsDown", 18, -3, 0, 0, 0);
    add("spikes", 22, 0, 150, 2, 0.6f);
    add("islands", 24, 0, 400, 3.2f, 0.5f);
    return chunks;
}

struct Course {
    RunnerGenerator generator;
    std::vector<RunnerPlacement> placements;
};

std::vector<RunnerPlacement> Generate(RunnerGenerator& g, uint64_t seed, int count) {
    g.Reset(seed, 100, 0);
    std::vector<RunnerPlacement> out;
    for (int i = 0; i < count; ++i) out.push_back(g.Next());
    return out;
}

RunnerGenerator Configured(const RunnerCourseSettings& settings = {}) {
    RunnerGenerator g;
    g.Configure(Library(), ShippedReach(), settings);
    return g;
}

TEST(RunnerReach, TheEnvelopeFollowsThePlayersJump) {
    const RunnerReach r = ShippedReach();
    // Up at 17 units/s against 38 units/s²: the top is 17² / 76 above the take-off.
    EXPECT_NEAR(r.apex(), 17.f * 17.f / 76.f, 1e-4);
    // Level ground: rising 17/38 s, falling back sqrt(2 × apex / 65) s, at the walking 6 units/s.
    const float flat = 6.f * (17.f / 38.f + std::sqrt(2 * r.apex() / 65.f));
    EXPECT_NEAR(r.MaxGap(0), flat, 1e-3);
    EXPECT_GT(r.MaxGap(-3), r.MaxGap(0)) << "a drop gives more time in the air";
    EXPECT_LT(r.MaxGap(2), r.MaxGap(0));
    EXPECT_EQ(r.MaxGap(r.apex() + 0.01f), 0.f) << "above the top of the jump nothing is in reach";

    struct Case {
        float gap, rise, margin;
        bool reachable;
    };
    const Case cases[] = {
        {0, 0, 0.8f, true},          {flat * 0.79f, 0, 0.8f, true}, {flat * 0.81f, 0, 0.8f, false},
        {1, r.apex() * 0.79f, 0.8f, true}, {0, r.apex() * 0.81f, 0.8f, false}, {-1, 0, 0.8f, false},
        {1, NAN, 0.8f, false},       {NAN, 0, 0.8f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.CanJump(c.gap, c.rise, c.margin), c.reachable) << "gap " << c.gap << " rise " << c.rise;
}

TEST(RunnerGenerator, TheSameSeedLaysTheSameCourseAndAnotherSeedAnother) {
    RunnerGenerator a = Configured(), b = Configured();
    const auto first = Generate(a, 42, 300);
    const auto again = Generate(b, 42, 300);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].chunk, again[i].chunk) << i;
        EXPECT_EQ(first[i].z, again[i].z) << i;
        EXPECT_EQ(first[i].y, again[i].y) << i;
    }
    // A reset starts the same course over.
    const auto replayed = Generate(a, 42, 300);
    EXPECT_EQ(replayed.back().z, first.back().z);
    const auto other = Generate(b, 43, 300);
    int differences = 0;
    for (std::size_t i = 0; i < other.size(); ++i) differences += other[i].chunk != first[i].chunk;
    EXPECT_GT(differences, 100);
}

// The generator's promise over a thousand seeds: chunks follow one another without overlap, every joint
// is a jump within the player's reach, every chunk used is one whose own jumps are, the course keeps to
// its band of heights, and a rest chunk comes at least every `checkpointEvery` chunks.
TEST(RunnerGenerator, AThousandSeedsAllGivePassableCourses) {
    RunnerCourseSettings settings;
    RunnerGenerator g = Configured(settings);
    const RunnerReach reach = ShippedReach();
    for (uint64_t seed = 1; seed <= 1000; ++seed) {
        g.Reset(seed, 100, 0);
        float exitZ = 100, exitY = 0;
        int sinceRest = 0;
        // 250 chunks: about 5 km, well past full difficulty.
        for (int i = 0; i < 250; ++i) {
            const RunnerPlacement p = g.Next();
            ASSERT_TRUE(g.usable(p.chunk)) << "seed " << seed << " chunk " << i;
            const RunnerChunkShape& c = g.chunks()[static_cast<std::size_t>(p.chunk)];
            ASSERT_NEAR(p.z - exitZ, p.gap, 1e-3) << "seed " << seed << " chunk " << i;
            ASSERT_NEAR(p.y - exitY, p.rise, 1e-3) << "seed " << seed << " chunk " << i;
            ASSERT_TRUE(reach.CanJump(p.gap, p.rise, settings.reachMargin))
                << "seed " << seed << " chunk " << i << ": gap " << p.gap << " rise " << p.rise;
            ASSERT_TRUE(reach.CanJump(c.innerGap, c.innerRise, settings.reachMargin)) << c.name;
            ASSERT_GE(p.z - 100, c.minDistance - 1e-3) << c.name << " came before its distance";
            ASSERT_GE(p.y, settings.minHeight - 1e-3) << "seed " << seed;
            ASSERT_LE(p.y + c.exitHeight, settings.maxHeight + 1e-3) << "seed " << seed;
            sinceRest = c.checkpoint ? 0 : sinceRest + 1;
            ASSERT_LT(sinceRest, settings.checkpointEvery) << "seed " << seed << " chunk " << i;
            exitZ = p.z + c.length;
            exitY = p.y + c.exitHeight;
        }
    }
}

TEST(RunnerGenerator, TheCourseGetsHarderWithDistance) {
    RunnerGenerator g = Configured();
    double earlyGaps = 0, lateGaps = 0, earlyRises = 0, lateRises = 0;
    int early = 0, late = 0, hardEarly = 0, hardLate = 0;
    for (uint64_t seed = 1; seed <= 50; ++seed)
        for (const RunnerPlacement& p : Generate(g, seed, 150)) {
            const std::string& name = g.chunks()[static_cast<std::size_t>(p.chunk)].name;
            const bool hard = name == "spikes" || name == "islands";
            if (p.z - 100 < 300) {
                earlyGaps += p.gap, earlyRises += std::abs(p.rise), ++early, hardEarly += hard;
            } else if (p.z - 100 > 1500) {
                lateGaps += p.gap, lateRises += std::abs(p.rise), ++late, hardLate += hard;
            }
        }
    ASSERT_GT(early, 0);
    ASSERT_GT(late, 0);
    EXPECT_GT(lateGaps / late, 2 * earlyGaps / early);
    EXPECT_GT(lateRises / late, 2 * earlyRises / early);
    EXPECT_GT(static_cast<double>(hardLate) / late, static_cast<double>(hardEarly) / early + 0.1);
    // The first joint meets the authored stretch level and without a gap.
    const RunnerPlacement first = Generate(g, 7, 1).front();
    EXPECT_EQ(first.gap, 0.f);
    EXPECT_EQ(first.rise, 0.f);
}

TEST(RunnerGenerator, AChunkOutOfReachIsLeftOutAndNamed) {
    std::vector<RunnerChunkShape> chunks = Library();
    RunnerChunkShape wide;
    wide.name = "chasm";
    wide.innerGap = 9;
    chunks.push_back(wide);
    RunnerChunkShape tall;
    tall.name = "cliff";
    tall.innerRise = 5;
    chunks.push_back(tall);
    RunnerChunkShape flat;
    flat.name = "nothing";
    flat.length = 0;
    chunks.push_back(flat);
    RunnerGenerator g;
    std::vector<std::string> rejected;
    g.Configure(chunks, ShippedReach(), {}, &rejected);
    ASSERT_EQ(rejected.size(), 3u);
    EXPECT_EQ(rejected[0].rfind("chasm: ", 0), 0u) << rejected[0];
    EXPECT_EQ(rejected[1].rfind("cliff: ", 0), 0u) << rejected[1];
    EXPECT_EQ(rejected[2].rfind("nothing: ", 0), 0u) << rejected[2];
    for (const RunnerPlacement& p : Generate(g, 3, 400)) {
        const std::string& name = g.chunks()[static_cast<std::size_t>(p.chunk)].name;
        EXPECT_TRUE(name != "chasm" && name != "cliff" && name != "nothing") << name;
    }
    // With nothing usable there is no course, and asking for more gives nothing.
    RunnerGenerator none;
    none.Configure({wide}, ShippedReach(), {});
    EXPECT_TRUE(none.empty());
    none.Reset(1, 0, 0);
    EXPECT_EQ(none.Next().chunk, -1);
}

}  // namespace
