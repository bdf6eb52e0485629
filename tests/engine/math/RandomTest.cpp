#include "engine/math/Random.h"

#include "tests/engine/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

using math_test::Str;

TEST(RandomTest, SameSeedSameSequence) {
    for (uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{42}, UINT64_MAX}) {
        SCOPED_TRACE(seed);
        Random a(seed), b(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.NextU32(), b.NextU32()) << "draw " << i;
        // Reseeding restarts the sequence, whatever was drawn before.
        Random fresh(seed);
        a.Seed(seed);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(a.value(), fresh.value());
            EXPECT_EQ(a.Range(-5, 5), fresh.Range(-5, 5));
            EXPECT_EQ(a.onUnitSphere(), fresh.onUnitSphere());
        }
    }
    Random a(1), b(2);
    int same = 0;
    for (int i = 0; i < 100; ++i) same += a.NextU32() == b.NextU32();
    EXPECT_LT(same, 3);
}

TEST(RandomTest, SequenceIsPinned) {
    // Recorded runs replay with these exact numbers on every compiler and library; if this fails,
    // the generator changed and every recorded seed means something else now.
    Random r(12345);
    const uint32_t expected[] = {0x89f4befdu, 0x94e95a78u, 0x7a8293bcu, 0xf0f3ccf8u};
    for (uint32_t e : expected) EXPECT_EQ(r.NextU32(), e);
    Random s(12345);
    EXPECT_EQ(s.value(), static_cast<float>(0x89f4befdu >> 8) / 16777215.f);
}

TEST(RandomTest, IntRangeCoversEveryValueButTheMaximum) {
    struct Case {
        int min;
        int maxExclusive;
    };
    const Case cases[] = {{0, 1}, {0, 2}, {3, 8}, {-5, 5}, {-100, -97}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MIN + 4}};
    Random random(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.maxExclusive << ")");
        const int span = c.maxExclusive - c.min;
        std::array<int, 16> hits{};
        for (int i = 0; i < 2000; ++i) {
            const int v = random.Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
            ++hits[static_cast<size_t>(v - c.min)];
        }
        for (int k = 0; k < span; ++k) EXPECT_GT(hits[static_cast<size_t>(k)], 2000 / span / 2) << "value " << c.min + k;
    }
    // Empty and reversed ranges give the minimum and draw nothing.
    EXPECT_EQ(random.Range(7, 7), 7);
    EXPECT_EQ(random.Range(7, 3), 7);
    // The widest range stays defined behaviour and uses both halves.
    int negative = 0;
    for (int i = 0; i < 200; ++i) negative += random.Range(INT_MIN, INT_MAX) < 0;
    EXPECT_GT(negative, 60);
    EXPECT_LT(negative, 140);
}

TEST(RandomTest, IntRangeIsUniform) {
    Random random(4);
    std::array<int, 10> buckets{};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) ++buckets[static_cast<size_t>(random.Range(0, 10))];
    for (int count : buckets) EXPECT_NEAR(count, draws / 10, draws / 10 / 20);
}

TEST(RandomTest, FloatRangeIncludesBothEndsInEitherOrder) {
    Random random(8);
    struct Case {
        float a;
        float b;
    };
    const Case cases[] = {{0.1f, 0.3f}, {0.3f, 0.1f}, {-1, 1}, {5, 5}, {-FLT_MAX, FLT_MAX}, {1e-30f, 2e-30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " .. " << c.b);
        const float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = random.Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seenLo = std::fmin(seenLo, v);
            seenHi = std::fmax(seenHi, v);
        }
        // Spread over the whole interval, not a part of it.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
    }
    // value() reaches both 0 and 1 exactly: search a fixed stream for them.
    Random stream(2024);
    bool zero = false, one = false;
    for (int i = 0; i < (1 << 26) && !(zero && one); ++i) {
        const float v = stream.value();
        zero |= v == 0.f;
        one |= v == 1.f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(RandomTest, GeometricSamplesAreUniformInTheirShape) {
    Random random(21);
    const int draws = 20000;
    int circleInner = 0, sphereInner = 0, surfaceBand = 0, turnedBand = 0;
    double turnSum = 0;
    Vector3 sphereMean, surfaceMean;
    for (int i = 0; i < draws; ++i) {
        const Vector2 c = random.insideUnitCircle();
        ASSERT_LE(c.sqrMagnitude(), 1.f) << Str(c);
        circleInner += c.sqrMagnitude() <= 0.25f;

        const Vector3 s = random.insideUnitSphere();
        ASSERT_LE(s.sqrMagnitude(), 1.f) << Str(s);
        sphereInner += s.sqrMagnitude() <= 0.25f;
        sphereMean += s / float(draws);

        const Vector3 u = random.onUnitSphere();
        ASSERT_NEAR(u.magnitude(), 1.f, 1e-6f) << Str(u);
        surfaceMean += u / float(draws);
        surfaceBand += std::fabs(u.z) < 0.5f;

        const Quaternion q = random.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.f, 1e-5f);
        turnedBand += std::fabs((q * Vector3::forward()).z) < 0.5f;
        turnSum += Quaternion::Angle(Quaternion::identity(), q);
    }
    // Area and volume fractions inside half the radius: 1/4 and 1/8.
    EXPECT_NEAR(circleInner / double(draws), 0.25, 0.015);
    EXPECT_NEAR(sphereInner / double(draws), 0.125, 0.01);
    EXPECT_LT(sphereMean.magnitude(), 0.03f);
    EXPECT_LT(surfaceMean.magnitude(), 0.03f);
    // On a uniform sphere the height is uniform: half the points lie within |z| < 1/2. A turned axis
    // must be uniform on the sphere too, and uniform turns average pi/2 + 2/pi radians.
    EXPECT_NEAR(surfaceBand / double(draws), 0.5, 0.02);
    EXPECT_NEAR(turnedBand / double(draws), 0.5, 0.02);
    EXPECT_NEAR(turnSum / draws, (Mathf::PI / 2 + 2 / Mathf::PI) * Mathf::Rad2Deg, 1.0);
}

TEST(RandomTest, GlobalIsOneSeedableInstance) {
    Random& global = Random::Global();
    EXPECT_EQ(&global, &Random::Global());
    global.Seed(77);
    Random local(77);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Global().NextU32(), local.NextU32());
}

}  // namespace
}  // namespace engine
