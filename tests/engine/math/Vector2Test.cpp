/*
 * Checks the 2D vector type against small values worked out by hand: lengths, interpolation,
 * angles and operators. Results that may carry rounding go through Vec2Near with a tolerance,
 * while clamped ends and landings on a target are compared exactly. No test shares state with
 * another.
 */
#include "engine/math/Vector2.h"

#include "tests/engine/math/MathTestSupport.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using math_test::Vec2Near;

TEST(Vector2Test, LengthsAndDirections) {
    const Vector2 v{3, 4};
    EXPECT_FLOAT_EQ(v.magnitude(), 5);
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 25);
    EXPECT_PRED_FORMAT3(Vec2Near, v.normalized(), (Vector2{0.6f, 0.8f}), 1e-6f);
    // A length of 1e-5 still counts as too short and gives zero, while 2e-5 on the next line gives
    // a full unit vector.
    EXPECT_EQ((Vector2{1e-5f, 0}).normalized(), Vector2::zero());
    EXPECT_PRED_FORMAT3(Vec2Near, (Vector2{0, 2e-5f}).normalized(), Vector2::up(), 1e-6f);
    EXPECT_PRED_FORMAT3(Vec2Near, Vector2::ClampMagnitude({30, 40}, 5), v, 1e-5f);
    EXPECT_EQ(Vector2::ClampMagnitude(v, 6), v);
    EXPECT_FLOAT_EQ(Vector2::Distance({1, 1}, {4, 5}), 5);
    EXPECT_FLOAT_EQ(Vector2::Dot({1, 2}, {3, -4}), -5);
}

TEST(Vector2Test, InterpolationAndStepping) {
    const Vector2 a{0, 0}, b{10, 20};
    EXPECT_EQ(Vector2::Lerp(a, b, 0.5f), (Vector2{5, 10}));
    EXPECT_EQ(Vector2::Lerp(a, b, 7), b);
    EXPECT_EQ(Vector2::Lerp(a, b, -7), a);
    EXPECT_EQ(Vector2::LerpUnclamped(a, b, 2), (Vector2{20, 40}));
    EXPECT_PRED_FORMAT3(Vec2Near, Vector2::MoveTowards({0, 0}, {3, 4}, 2.5f), (Vector2{1.5f, 2}), 1e-6f);
    // The distance is about 0.54, so a step of 1 reaches the target and must return it without
    // rounding.
    EXPECT_EQ(Vector2::MoveTowards({0.1f, 0.2f}, {0.3f, 0.7f}, 1), (Vector2{0.3f, 0.7f}));
}

TEST(Vector2Test, AnglesAreCounterClockwisePositive) {
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2::right(), Vector2::up()), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90);
    EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0);
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right()), Vector2::up());
}

TEST(Vector2Test, OperatorsAndIndexing) {
    Vector2 v{1, 2};
    v[0] = 5;
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 2);
    // From {5, 2} the steps give {6, 3}, {12, 6}, {10, 6} and last {5, 3}.
    v += {1, 1};
    v *= 2;
    v -= {2, 0};
    v /= 2;
    EXPECT_EQ(v, (Vector2{5, 3}));
    EXPECT_EQ(3.f * v, v * 3.f);
    EXPECT_EQ(-v, (Vector2{-5, -3}));
    EXPECT_NE(v, (Vector2{5, 3.0001f}));
}

}  // namespace
}  // namespace engine
