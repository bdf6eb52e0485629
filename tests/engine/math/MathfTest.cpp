/*
 * Tests the scalar helpers of Mathf: angles, wrapping, interpolation, rounding, damping and noise.
 * Tables of inputs and hand-worked results cover the simple functions, with SCOPED_TRACE naming
 * the row that failed. SmoothDamp is run as a simulation, feeding each result and the velocity it
 * updates into the next call, and checked at each step as well as at the end. PerlinNoise is
 * judged by its properties, such as range, mean, slope and period, so no particular noise values
 * are fixed here.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(MathfTest, AngleHelpersWrapOntoTheShortestTurn) {
    struct Case {
        float current;
        float target;
        float delta;
    };
    // The difference is reduced by whole turns: 0 to 540 leaves 180, and 0 to 181 becomes -179
    // because going down is shorter. An exact half turn from 0 is expected as +180, not -180.
    const Case cases[] = {
        {0, 90, 90},    {90, 0, -90},     {350, 10, 20}, {10, 350, -20},  {0, 180, 180},
        {0, 540, 180},  {-720, 45, 45},   {0, 181, -179}, {1000, 1000, 0}, {-10, -350, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        const float delta = Mathf::DeltaAngle(c.current, c.target);
        EXPECT_NEAR(delta, c.delta, 1e-4f);
        EXPECT_GE(delta, -180.f);
        EXPECT_LE(delta, 180.f);
        // Halfway by LerpAngle is halfway along that same turn.
        EXPECT_NEAR(Mathf::LerpAngle(c.current, c.target, 0.5f), c.current + c.delta / 2, 1e-3f);
    }
    // The result is not wrapped back below 360: the turn of +20 is added to 350, giving 370.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 2), 10 + 360);  // clamped t: ends at the target's direction
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // The step of 30 exceeds the gap of 20, so the target comes back as it was passed, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
    // The short way from 10 to 350 leads down through 0, so a step of 5 gives 5.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
}

TEST(MathfTest, RepeatAndPingPongStayInTheirRange) {
    struct Case {
        float t;
        float length;
        float repeat;
        float pingPong;
    };
    // Repeat has period length and PingPong twice that. For t = 4 and length 3, Repeat gives 4 - 3
    // = 1, while PingPong is one past the turning point and gives 3 - 1 = 2. Negative t continues
    // the same pattern: -4 + 6 = 2 for both.
    const Case cases[] = {
        {0, 3, 0, 0},        {1, 3, 1, 1},       {3, 3, 0, 3},     {4, 3, 1, 2},     {7.5f, 3, 1.5f, 1.5f},
        {-1, 3, 2, 1},       {-4, 3, 2, 2},      {6, 3, 0, 0},     {370, 360, 10, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " length " << c.length);
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f);
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f);
    }
    // Rounding of a tiny negative must not escape the range.
    const float r = Mathf::Repeat(-1e-9f, 360);
    // 360 - 1e-9 rounds to 360 in float, so the upper bound has to be inclusive here.
    EXPECT_GE(r, 0.f);
    EXPECT_LE(r, 360.f);
    // A zero length has no range to wrap into; the answer must be 0 and not the NaN of a division
    // by zero.
    EXPECT_EQ(Mathf::Repeat(5, 0), 0.f);
}

TEST(MathfTest, InterpolationClampsWhereItShould) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 3), 4);
    // Without the clamp, t = 3 runs on past the end: 2 + 2 * 3 = 8.
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 3), 8);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // The range may run downwards: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 10), 1);
    // With both ends equal there is nothing to divide by, and the result is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(3, 3, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10, 20, 0.5f), 15);
    // The curve is t * t * (3 - 2t); at t = 0.25 that is 0.0625 * 2.5 = 0.15625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10, 20, 0.25f), 10 + 10 * 0.15625f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(10, 20, 2), 20);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    // The step is a distance without sign, so the same 3 moves down when the target lies below.
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_FLOAT_EQ(Mathf::Clamp(0.5f, 0.f, 3.f), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(1.5f), 1);
    // Mixed int and float arguments pick the float versions instead of failing to compile.
    EXPECT_FLOAT_EQ(Mathf::Clamp(1.5f, 0, 1), 1);
    EXPECT_FLOAT_EQ(Mathf::Clamp(2, 0.5f, 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(Mathf::Max(-0.5f, 0), 0);
    EXPECT_FLOAT_EQ(Mathf::Min(0.25, 1), 0.25f);
    EXPECT_EQ(Mathf::Max(3, 4), 4);
}

TEST(MathfTest, ApproximatelyScalesWithMagnitude) {
    struct Case {
        float a;
        float b;
        bool equal;
    };
    // The rows at 1e6 hold the relative tolerance between 5e-7 (a gap of 0.5 is equal) and 2e-6 (a
    // gap of 2 is not). Next to zero only a minute absolute gap passes: 1e-44 does, 1e-40 does
    // not.
    const Case cases[] = {
        {1, 1, true},
        {1, 1 + 2e-7f, true},
        {1, 1 + 1e-5f, false},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2, false},
        {0, 0, true},
        {0, 1e-44f, true},
        {0, 1e-40f, false},
        {-1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal);
        // Swapping the arguments must not change the answer, so the scale cannot come from one
        // side alone.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal);
    }
}

TEST(MathfTest, RoundingGoesToEvenAndSaturates) {
    struct Case {
        float v;
        int round;
        int floor;
        int ceil;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    // Halves go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. Converting a
    // float outside the range of int is undefined in C++, so huge and infinite values must stop at
    // the int limits and NaN must become 0.
    const Case cases[] = {
        {0.5f, 0, 0, 1},    {1.5f, 2, 1, 2},     {2.5f, 2, 2, 3},  {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1}, {2.4f, 2, 2, 3},   {1e20f, max, max, max}, {-inf, min, min, min},
        {std::nanf(""), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.round);
        EXPECT_EQ(Mathf::FloorToInt(c.v), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.v), c.ceil);
    }
    // Zero counts as positive, so Sign does not return 0 for it.
    EXPECT_EQ(Mathf::Sign(0.f), 1.f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.f);
}

// One simulated approach from rest at start to target, advanced by the same deltaTime on each
// call.
struct DampCase {
    const char* what;
    float start;
    float target;
    float smoothTime;
    float maxSpeed;
    float deltaTime;
};

TEST(MathfTest, SmoothDampConvergesWithoutOvershootOrSpeeding) {
    const DampCase cases[] = {
        {"upward", 0, 10, 0.3f, Mathf::Infinity, 1.f / 60},
        {"downward", 5, -5, 1.f, Mathf::Infinity, 0.02f},
        {"speed limited", 0, 100, 0.5f, 10, 0.02f},
        {"steps larger than the smoothing time", 0, 1, 0.05f, Mathf::Infinity, 0.5f},
        {"uneven, large steps", 100, 0, 0.2f, Mathf::Infinity, 0.13f},
    };
    for (const DampCase& c : cases) {
        SCOPED_TRACE(c.what);
        float value = c.start;
        float velocity = 0;
        float elapsed = 0;
        // Multiplying by the direction lets rising and falling cases share the same checks.
        const float direction = c.target > c.start ? 1.f : -1.f;
        // The limit of 60 simulated seconds ends the loop if the value never settles; the check
        // after the loop then reports it.
        while (elapsed < 60 && std::fabs(value - c.target) > 1e-4f) {
            // velocity is updated by the call and must be handed back unchanged next time, as it
            // holds the spring's state between steps.
            const float next = Mathf::SmoothDamp(value, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
            EXPECT_GE((next - value) * direction, 0.f) << "moved away at t=" << elapsed;
            EXPECT_LE((next - c.target) * direction, 0.f) << "passed the target at t=" << elapsed;
            // The factor leaves room for rounding. With an infinite maxSpeed the bound is infinite
            // too, so this only restrains the limited case.
            EXPECT_LE(std::fabs(next - value), c.maxSpeed * c.deltaTime * 1.0001f);
            value = next;
            elapsed += c.deltaTime;
        }
        EXPECT_NEAR(value, c.target, 1e-4f);
        // The speed limited case is left out: 100 units at 10 per second need at least 10 seconds,
        // more than the 6.04 this bound would allow.
        if (c.maxSpeed == Mathf::Infinity) {
            EXPECT_LT(elapsed, 12 * c.smoothTime + 2 * c.deltaTime);
        }
    }
}

TEST(MathfTest, SmoothDampTracksTheTimeConstant) {
    // A critically damped spring from rest covers 1 - (1 + 2t/T)e^(-2t/T) of the way by time t.
    float value = 0, velocity = 0;
    const float smoothTime = 0.4f, dt = 0.01f;
    // Forty steps of 0.01 add up to 0.4 seconds, exactly one smoothTime, so x below is 2 and the
    // expected value is 1 - 3 * exp(-2), about 0.594.
    for (int i = 0; i < 40; ++i) value = Mathf::SmoothDamp(value, 1, velocity, smoothTime, dt);
    const float x = 2 * 0.4f / smoothTime;
    EXPECT_NEAR(value, 1 - (1 + x) * std::exp(-x), 0.02f);
    // The five-argument form is the unlimited one.
    float v1 = 0, v2 = 0;
    EXPECT_EQ(Mathf::SmoothDamp(0, 5, v1, 0.3f, 0.1f), Mathf::SmoothDamp(0, 5, v2, 0.3f, Mathf::Infinity, 0.1f));
    // Arriving fast, the spring would swing past: it lands on the target and stops instead.
    float fast = 100;
    EXPECT_EQ(Mathf::SmoothDamp(0, 1, fast, 0.3f, 0.1f), 1.f);
    // The velocity has to be cleared with the landing, or the next call would start by moving past
    // the target.
    EXPECT_EQ(fast, 0.f);
    float falling = -100;
    EXPECT_EQ(Mathf::SmoothDamp(0, -1, falling, 0.3f, 0.1f), -1.f);
    EXPECT_EQ(falling, 0.f);
    // No time passing changes nothing.
    float still = 2;
    EXPECT_EQ(Mathf::SmoothDamp(3, 5, still, 0.3f, 0.f), 3.f);
    EXPECT_EQ(still, 2.f);
}

TEST(MathfTest, SmoothDampAngleTurnsTheShortWay) {
    float angle = 350, velocity = 0;
    for (int i = 0; i < 200; ++i) angle = Mathf::SmoothDampAngle(angle, 10, velocity, 0.2f, Mathf::Infinity, 0.02f);
    // The angle is not wrapped and ends near 370, so it is compared with 10 through DeltaAngle.
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10), 0, 1e-3f);
    EXPECT_GT(angle, 350.f);  // went up through 360, not down through 180
}

TEST(MathfTest, PerlinNoiseStaysInRangeAndIsHalfOnTheLattice) {
    // lo and hi start at the opposite ends of the range so that the samples pull them apart.
    float lo = 1, hi = 0;
    double sum = 0;
    int n = 0;
    // Steps of 0.37 and 0.29 do not divide a cell evenly, so the samples fall on different spots
    // from cell to cell.
    for (float y = -20; y < 20; y += 0.37f) {
        for (float x = -20; x < 20; x += 0.29f) {
            const float v = Mathf::PerlinNoise(x, y);
            ASSERT_GE(v, 0.f) << x << ", " << y;
            ASSERT_LE(v, 1.f) << x << ", " << y;
            lo = std::fmin(lo, v);
            hi = std::fmax(hi, v);
            sum += v;
            ++n;
        }
    }
    // Spread widely around one half, yet never clipped flat at either end.
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
    EXPECT_GT(lo, 0.f);
    EXPECT_LT(hi, 1.f);
    EXPECT_NEAR(sum / n, 0.5, 0.05);
    // Gradient noise contributes nothing at a lattice point, which leaves the middle value
    // exactly. Negative coordinates are included because there rounding down and truncating
    // differ.
    for (int y = -5; y <= 5; ++y)
        for (int x = -5; x <= 5; ++x) EXPECT_EQ(Mathf::PerlinNoise(float(x), float(y)), 0.5f) << x << ", " << y;
}

TEST(MathfTest, PerlinNoiseIsContinuousAcrossCellsAndRepeatsEvery256) {
    // Pairs h apart never differ by more than a bounded slope times h. The grid is set so that
    // every sixteenth pair straddles a cell border, where a wrong corner hash or offset would jump.
    const float h = 1e-3f;
    float worst = 0;
    for (int j = 0; j < 96; ++j) {
        for (int i = 0; i < 96; ++i) {
            // Starting half of h below -3 puts x and x + h on either side of a whole number
            // whenever i is a multiple of 16: i = 16 gives -2.0005 and -1.9995.
            const float x = -3 - h / 2 + i / 16.f;
            const float y = -3 - h / 2 + j / 16.f;
            const float v = Mathf::PerlinNoise(x, y);
            worst = std::fmax(worst, std::fabs(Mathf::PerlinNoise(x + h, y) - v));
            worst = std::fmax(worst, std::fabs(Mathf::PerlinNoise(x, y + h) - v));
        }
    }
    EXPECT_LT(worst / h, 2.f);
    // A lower bound as well, since a constant function would pass the upper one.
    EXPECT_GT(worst / h, 0.1f);
    // Exactly representable offsets, so that the shift itself rounds nothing.
    for (float p : {0.25f, 17.75f, -4.125f}) {
        EXPECT_EQ(Mathf::PerlinNoise(p + 256, 0.625f), Mathf::PerlinNoise(p, 0.625f));
        EXPECT_EQ(Mathf::PerlinNoise(1.375f, p - 512), Mathf::PerlinNoise(1.375f, p));
    }
    // Wild inputs give some value in range, never undefined behaviour.
    for (float p : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        const float v = Mathf::PerlinNoise(p, 0.5f);
        // Comparisons with NaN are false, so these two checks also fail if NaN comes back.
        EXPECT_GE(v, 0.f);
        EXPECT_LE(v, 1.f);
    }
}

}  // namespace
}  // namespace engine
