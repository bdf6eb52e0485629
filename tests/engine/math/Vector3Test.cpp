/*
 * Checks the 3D vector type with tables of edge cases, with fixed-seed random vectors for
 * identities that hold in general, and with a simulated run of the damped spring. Tables suit the
 * limits, such as zero, very short and huge vectors; the random loops compare operations with each
 * other, for instance a signed angle with the rotation that produced it. The seeds are constant,
 * so a failure repeats on the next run. Only SmoothDamp carries state from call to call, in the
 * velocity its caller keeps.
 */
#include "engine/math/Vector3.h"

#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "tests/engine/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using math_test::Str;
using math_test::VecNear;

// Taken in the cyclic order right, up, forward, two neighbouring axes give the third. The last
// check swaps the operands of the first and gets the negative.
TEST(Vector3Test, CrossFollowsTheLeftHandedFrame) {
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::up()), Vector3::left());
}

TEST(Vector3Test, AngleCoversDegenerateAndNearlyParallelVectors) {
    struct Case {
        const char* what;
        Vector3 from;
        Vector3 to;
        float expected;
        float tolerance;
    };
    const float tiny = 1e-4f;  // 1e-4 degrees
    // About 1.7e-6 radians: the cosine rounds to 1 in a float, so an angle taken from the dot
    // product alone would come out as 0. Only the sine component still holds it, and the case's
    // tolerance is a tenth of the angle.
    const float t = tiny * Mathf::Deg2Rad;
    // The cut-off is on the product of both lengths: 1e-8 * 1e-8 = 1e-16 gives 0, while 1e-7 *
    // 1e-7 = 1e-14 must still measure 90 degrees. In the last case even the square of one length
    // is beyond a float's range.
    const Case cases[] = {
        {"both zero", {}, {}, 0, 0},
        {"from zero", {}, {1, 2, 3}, 0, 0},
        {"to zero", {0, 0, 5}, {}, 0, 0},
        {"product of lengths below 1e-15", {1e-8f, 0, 0}, {0, 1e-8f, 0}, 0, 0},
        {"tiny but measurable", {1e-7f, 0, 0}, {0, 1e-7f, 0}, 90, 1e-4f},
        {"same vector", {0.3f, -0.7f, 2.1f}, {0.3f, -0.7f, 2.1f}, 0, 0},
        {"parallel, different lengths", {1, 2, 3}, {2, 4, 6}, 0, 1e-3f},
        {"perpendicular", Vector3::up(), Vector3::right(), 90, 1e-5f},
        {"opposite", {1, 1, 0}, {-2, -2, 0}, 180, 1e-5f},
        {"forty-five", {1, 0, 0}, {3, 3, 0}, 45, 1e-5f},
        {"nearly parallel keeps its digits", {1, 0, 0}, {std::cos(t), std::sin(t), 0}, tiny, 1e-5f},
        {"huge lengths", {1e30f, 0, 0}, {0, 0, 3e35f}, 90, 1e-5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, c.tolerance);
        EXPECT_NEAR(Vector3::Angle(c.to, c.from), c.expected, c.tolerance);
    }
}

TEST(Vector3Test, SignedAngleIsPositiveWhereAngleAxisTurnsTheSameWay) {
    Random random(11);
    for (int i = 0; i < 100; ++i) {
        const Vector3 axis = random.onUnitSphere();
        // Only a vector perpendicular to the axis turns by the full angle; a part along the axis
        // stays put and would make the measured angle smaller.
        const Vector3 from = Vector3::ProjectOnPlane(random.onUnitSphere(), axis);
        // Stays clear of 180 degrees, where both signs describe the same turn and rounding would
        // pick one.
        const float degrees = random.Range(-170.f, 170.f);
        const Vector3 to = Quaternion::AngleAxis(degrees, axis) * from;
        EXPECT_NEAR(Vector3::SignedAngle(from, to, axis), degrees, 1e-2f) << Str(from) << " about " << Str(axis);
    }
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90.f);
}

TEST(Vector3Test, NormalizedRefusesTooShortVectors) {
    struct Case {
        Vector3 in;
        Vector3 expected;
    };
    // The third and fourth cases are refused by length, not by component: {5e-6, 5e-6, 0} is about
    // 7.1e-6 long. In the last one the squares reach 1e60, which a float cannot hold, yet the
    // direction must survive.
    const Case cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2e-5f, 0}, {0, -1, 0}},
        {{1e-5f, 0, 0}, {0, 0, 0}},
        {{5e-6f, 5e-6f, 0}, {0, 0, 0}},
        {{}, {}},
        {{1e30f, 1e30f, 0}, {0.70710678f, 0.70710678f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.in));
        EXPECT_PRED_FORMAT3(VecNear, c.in.normalized(), c.expected, 1e-6f);
        Vector3 v = c.in;
        v.Normalize();
        EXPECT_PRED_FORMAT3(VecNear, v, c.expected, 1e-6f);
    }
}

TEST(Vector3Test, ProjectionSplitsAVectorIntoAlongAndAcross) {
    Random random(5);
    for (int i = 0; i < 50; ++i) {
        const Vector3 v = random.insideUnitSphere() * 10.f;
        // Not a unit vector on purpose: the projection has to divide out the length of n, or the
        // checks below would fail.
        const Vector3 n = random.insideUnitSphere() * 3.f;
        const Vector3 along = Vector3::Project(v, n);
        const Vector3 across = Vector3::ProjectOnPlane(v, n);
        EXPECT_PRED_FORMAT3(VecNear, along + across, v, 1e-5f);
        EXPECT_NEAR(Vector3::Dot(across, n), 0.f, 1e-4f);
        // Parallel vectors have a zero cross product, so this shows that the first part lies on
        // the line of n.
        EXPECT_NEAR(Vector3::Cross(along, n).magnitude(), 0.f, 1e-4f);
    }
    // A zero normal has no direction: nothing lies along it and the whole vector counts as across,
    // so the two parts still add up.
    EXPECT_EQ(Vector3::Project({1, 2, 3}, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::zero()), (Vector3{1, 2, 3}));
}

TEST(Vector3Test, ReflectMirrorsOnThePlane) {
    EXPECT_PRED_FORMAT3(VecNear, Vector3::Reflect({1, -1, 0}, Vector3::up()), (Vector3{1, 1, 0}), 0.f);
    // The normal points against the vector here; the mirror is the same for either side of the
    // plane.
    EXPECT_PRED_FORMAT3(VecNear, Vector3::Reflect({0, 0, 2}, Vector3::back()), (Vector3{0, 0, -2}), 0.f);
    EXPECT_PRED_FORMAT3(VecNear, Vector3::Reflect({3, 4, 5}, Vector3::right()), (Vector3{-3, 4, 5}), 0.f);
}

TEST(Vector3Test, MoveTowardsStepsAndLandsExactly) {
    struct Case {
        Vector3 current;
        Vector3 target;
        float maxDelta;
        Vector3 expected;
    };
    // The third case starts on its target, where there is no direction to step in. The fourth has
    // a distance equal to the step, 5, and arrives; half that step stops halfway.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {0.1f, 0.2f, 0.3f}, 5, {0.1f, 0.2f, 0.3f}},  // within reach: exactly the target
        {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},
        {{0, 0, 0}, {0, 3, 4}, 5, {0, 3, 4}},
        {{0, 0, 0}, {0, 3, 4}, 2.5f, {0, 1.5f, 2}},
        {{0, 0, 0}, {0, 0, 4}, -1, {0, 0, -1}},  // a negative step backs away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.current) + " -> " + Str(c.target));
        EXPECT_PRED_FORMAT3(VecNear, Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.expected, 1e-6f);
    }
    const Vector3 target{0.1f, 0.2f, 0.3f};
    // The table allows 1e-6 of error; this asks for the target bit by bit in value, as a caller
    // that waits for equality needs.
    EXPECT_EQ(Vector3::MoveTowards({}, target, 5), target);
}

TEST(Vector3Test, LerpClampsAndClampMagnitudeCapsLength) {
    const Vector3 a{1, 2, 3}, b{5, -2, 7};
    EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 2), b);
    EXPECT_PRED_FORMAT3(VecNear, Vector3::Lerp(a, b, 0.25f), (Vector3{2, 1, 4}), 1e-6f);
    // Past the end by one whole span of {4, -4, 4}: {1, 2, 3} plus twice that is {9, -6, 11}.
    EXPECT_PRED_FORMAT3(VecNear, Vector3::LerpUnclamped(a, b, 2), (Vector3{9, -6, 11}), 1e-6f);
    EXPECT_PRED_FORMAT3(VecNear, Vector3::ClampMagnitude({0, 30, 40}, 5), (Vector3{0, 3, 4}), 1e-6f);
    EXPECT_EQ(Vector3::ClampMagnitude({0, 3, 4}, 10), (Vector3{0, 3, 4}));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {-1, 0, 2}), (Vector3{-1, 0, 6}));
    EXPECT_EQ(Vector3::Min({1, 5, -3}, {2, -5, 3}), (Vector3{1, -5, -3}));
    EXPECT_EQ(Vector3::Max({1, 5, -3}, {2, -5, 3}), (Vector3{2, 5, 3}));
}

TEST(Vector3Test, IndexingAndCompoundOperatorsActOnTheComponents) {
    Vector3 v{1, 2, 3};
    v[1] = 7;
    EXPECT_EQ(v.y, 7);
    EXPECT_EQ(v[2], 3);
    // From {1, 7, 3} the steps give {2, 8, 4}, {4, 16, 8}, {4, 16, 0} and last {1, 4, 0}.
    v += {1, 1, 1};
    v *= 2;
    v -= {0, 0, 8};
    v /= 4;
    EXPECT_EQ(v, (Vector3{1, 4, 0}));
    EXPECT_EQ(2.f * v, v * 2.f);
    EXPECT_EQ(-v, (Vector3{-1, -4, -0.f}));
    EXPECT_NE(v, (Vector3{1, 4, 1e-7f}));
}

struct DampCase {
    const char* what;
    Vector3 start;
    Vector3 target;
    float smoothTime;
    float maxSpeed;
    float deltaTime;
};

TEST(Vector3Test, SmoothDampConvergesWithoutOvershootOrSpeeding) {
    const DampCase cases[] = {
        {"short hop", {0, 0, 0}, {1, 2, 3}, 0.3f, Mathf::Infinity, 1.f / 60},
        {"long way, speed limited", {-50, 0, 10}, {50, 5, -10}, 0.5f, 20.f, 0.02f},
        {"steps larger than the smoothing time", {0, 0, 0}, {0, 0, 10}, 0.1f, Mathf::Infinity, 0.25f},
        {"tiny smoothing time", {3, 3, 3}, {0, 0, 0}, 0.f, Mathf::Infinity, 0.02f},
    };
    for (const DampCase& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 position = c.start;
        Vector3 velocity;
        const Vector3 direction = (c.target - c.start).normalized();
        float elapsed = 0;
        float along = 0;  // progress toward the target must never go backward or past it
        const float total = Vector3::Distance(c.start, c.target);
        // Time is simulated, so a run that never settles ends after 60 seconds and fails the
        // distance check after the loop.
        while (elapsed < 60.f && Vector3::Distance(position, c.target) > 1e-3f) {
            // The velocity is read and updated by each call, so it has to outlive the loop body.
            const Vector3 next = Vector3::SmoothDamp(position, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
            // With the limit of 20 and a step of 0.02 this allows 0.4 per call, plus a little for
            // rounding. An infinite limit makes the bound infinite.
            EXPECT_LE(Vector3::Distance(next, position), c.maxSpeed * c.deltaTime * 1.0001f);
            const float progress = Vector3::Dot(next - c.start, direction);
            EXPECT_GE(progress, along - 1e-4f);
            EXPECT_LE(progress, total + 1e-4f);
            // Starting at rest, the path must stay on the straight line to the target.
            EXPECT_LT(Vector3::ProjectOnPlane(next - c.start, direction).magnitude(), 1e-3f);
            along = progress;
            position = next;
            elapsed += c.deltaTime;
        }
        EXPECT_LE(Vector3::Distance(position, c.target), 1e-3f);
        // Without a speed limit it takes a small multiple of the smoothing time.
        if (c.maxSpeed == Mathf::Infinity) {
            // A smoothing time of 0.3 allows 3.5 seconds; a time of 0 is counted as 0.02 and
            // allows 0.7.
            EXPECT_LT(elapsed, 10 * std::fmax(c.smoothTime, 0.02f) + 0.5f);
        }
    }
}

TEST(Vector3Test, SmoothDampStopsAtTheTargetInsteadOfPassingIt) {
    // Arriving fast: the spring would swing past, so it lands on the target and stops.
    Vector3 velocity{0, 0, 100};
    const Vector3 target{0, 0, 1};
    // At 100 per second, 0.1 seconds would cover 10 units, and the target is 1 away. This form
    // takes no speed limit; the last argument is the time step.
    const Vector3 result = Vector3::SmoothDamp({}, target, velocity, 0.3f, 0.1f);
    EXPECT_EQ(result, target);
    EXPECT_EQ(velocity, Vector3::zero());
    // No time passing changes nothing.
    Vector3 still{1, 2, 3};
    EXPECT_EQ(Vector3::SmoothDamp({4, 5, 6}, target, still, 0.3f, 0.f), (Vector3{4, 5, 6}));
    EXPECT_EQ(still, (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace engine
