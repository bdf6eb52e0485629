/*
 * Fixes the conventions of Quaternion and checks that its operations agree with one another. The
 * first tests tie rotations to named directions in a frame with x right, y up and z forward; later
 * ones lean on that, rebuilding a rotation from its angles, undoing it or measuring the angle left
 * over. Orientations are compared with SameRotation, because q and -q are the same turn and
 * different angle triples can describe one orientation. Poles, opposite vectors and zero vectors
 * get cases of their own, since the usual formulas break down there.
 */
#include "engine/math/Quaternion.h"

#include "engine/math/Random.h"
#include "tests/engine/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using math_test::AngleNear;
using math_test::SameRotation;
using math_test::Str;
using math_test::VecNear;

// The tolerance for results of a few rounding steps; tests that chain more operations, or measure
// in degrees, state a wider one themselves.
constexpr float k_tol = 1e-5f;

// One row of the table below: rotation applied to input must give expected.
struct Turn {
    const char* what;
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
};

TEST(QuaternionTest, TurnsFollowTheLeftHandedFrame) {
    // Positive yaw turns right, positive pitch looks down and positive roll lifts the right side.
    // The order rows can be traced by hand: for Euler(90, 0, 90), roll takes right to up and then
    // pitch takes up to forward, whereas pitch first would leave right alone and roll would end at
    // up.
    const Turn cases[] = {
        {"yaw 90 turns forward to the right", Quaternion::Euler(0, 90, 0), Vector3::forward(), Vector3::right()},
        {"yaw 90 turns right to the back", Quaternion::Euler(0, 90, 0), Vector3::right(), Vector3::back()},
        {"pitch 90 turns forward down", Quaternion::Euler(90, 0, 0), Vector3::forward(), Vector3::down()},
        {"pitch 90 turns up forward", Quaternion::Euler(90, 0, 0), Vector3::up(), Vector3::forward()},
        {"roll 90 turns right up", Quaternion::Euler(0, 0, 90), Vector3::right(), Vector3::up()},
        {"roll 90 leaves forward", Quaternion::Euler(0, 0, 90), Vector3::forward(), Vector3::forward()},
        {"yaw -90 turns forward left", Quaternion::Euler(0, -90, 0), Vector3::forward(), Vector3::left()},
        {"angle-axis about up", Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
        {"angle-axis ignores the axis length", Quaternion::AngleAxis(90, Vector3{0, 0, 7}), Vector3::right(),
         Vector3::up()},
        {"a third of a turn about the diagonal cycles the axes", Quaternion::AngleAxis(120, Vector3::one()),
         Vector3::right(), Vector3::up()},
        {"identity", Quaternion::identity(), Vector3{1, 2, 3}, Vector3{1, 2, 3}},
        {"rotation keeps length", Quaternion::Euler(0, 90, 0), Vector3{0, 3, 4}, Vector3{4, 3, 0}},
        // Z first, then X, then Y: each of these lands elsewhere in any other order.
        {"x before y", Quaternion::Euler(90, 90, 0), Vector3::forward(), Vector3::down()},
        {"z before x", Quaternion::Euler(90, 0, 90), Vector3::right(), Vector3::forward()},
        {"z before y", Quaternion::Euler(0, 90, 90), Vector3::right(), Vector3::up()},
    };
    for (const Turn& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_PRED_FORMAT3(VecNear, c.rotation * c.input, c.expected, k_tol);
    }
}

TEST(QuaternionTest, EulerComposesYawPitchRollAboutWorldAxes) {
    // Some angles are negative or beyond a full turn, since Euler has to accept them without prior
    // wrapping.
    const Vector3 angles[] = {{10, 20, 30}, {-45, 170, 5}, {89, -30, 200}, {300, 45, -60}, {720, 0, 0}};
    for (Vector3 e : angles) {
        SCOPED_TRACE(Str(e));
        // The right factor acts first, so this product rolls about z, then pitches about x, then
        // yaws about y, each about a fixed world axis.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward());
        EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Euler(e), composed, k_tol);
        EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Euler(e.x, e.y, e.z), composed, k_tol);
    }
}

TEST(QuaternionTest, EulerAnglesInvertsEuler) {
    struct Case {
        Vector3 in;
        Vector3 out;  // canonical angles: x in [0,90] or [270,360), each in [0,360)
    };
    // In the pole rows one sum or difference survives. At x = 90 it is y - z, so y = 0 with z = 30
    // is reported as -30, wrapped to 330. At x = 270 it is y + z, so 40 and 10 give 50.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{10, 190, 350}, {10, 190, 350}},
        {{89, 10, 20}, {89, 10, 20}},
        {{271, 300, 1}, {271, 300, 1}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        // Past the pole, the same orientation has x mirrored and y, z half a turn on.
        {{120, 0, 0}, {60, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
        // Gimbal lock: y and z turn about the same axis, and all of it is reported as y.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 0, 30}, {90, 330, 0}},
        {{-90, 0, 30}, {270, 30, 0}},
        {{270, 40, 10}, {270, 50, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + Str(c.in));
        const Quaternion q = Quaternion::Euler(c.in);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.f);
            // The range is half open: a result of exactly 360 must be reported as 0.
            EXPECT_LT(e[i], 360.f);
            // Compared on the circle, because rounding may turn an expected 0 into 359.9999, which
            // the range checks above allow.
            EXPECT_PRED_FORMAT3(AngleNear, e[i], c.out[i], 2e-3f) << "axis " << i;
        }
        // The angles must also rebuild the rotation, which catches a set that is near in each
        // number but wrong as a whole.
        EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Euler(e), q, k_tol);
    }
}

TEST(QuaternionTest, EulerAnglesAtThePolesAreCleanWhateverBuiltTheRotation) {
    // Rounding leaves such rotations a hair off the pole; the angles must not split y and z at random.
    struct Case {
        const char* what;
        Quaternion q;
        Vector3 out;
    };
    // The last row yaws by 37 and rolls by 11 at a pitch of 90, where only the difference counts,
    // hence y = 26 and z = 0.
    const Case cases[] = {
        {"looking up", Quaternion::LookRotation(Vector3::up()), {270, 0, 0}},
        {"looking down", Quaternion::LookRotation(Vector3::down(), Vector3::forward()), {90, 0, 0}},
        {"turned from forward to down", Quaternion::FromToRotation(Vector3::forward(), Vector3::down()), {90, 0, 0}},
        {"a product of axis turns",
         Quaternion::AngleAxis(37, Vector3::up()) * Quaternion::AngleAxis(90, Vector3::right()) *
             Quaternion::AngleAxis(11, Vector3::forward()),
         {90, 26, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 e = c.q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_PRED_FORMAT3(AngleNear, e[i], c.out[i], 2e-3f) << "axis " << i;
            // Negative zero equals 0 in comparisons and would slip through the check above, yet it
            // prints as -0.
            EXPECT_FALSE(std::signbit(e[i])) << "axis " << i;
        }
    }
}

TEST(QuaternionTest, EulerRoundTripHoldsForAnyOrientation) {
    // Random orientations, and ones within a hair of the poles where the angles are ill-conditioned.
    Random random(7);
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = random.rotation();
        const Vector3 e = q.eulerAngles();
        // The orientations are compared and not the angles, as there are no input angles here to
        // compare with. ASSERT stops at the first failure instead of repeating it up to 2000
        // times.
        ASSERT_PRED_FORMAT3(SameRotation, Quaternion::Euler(e), q, 2e-5f) << "angles " << Str(e);
    }
    for (float x : {89.9f, 89.999f, 89.9999f, 90.0001f, 90.01f, 269.99f, 270.0001f, -89.9999f}) {
        for (int i = 0; i < 200; ++i) {
            // Only the pitch is held near the pole; yaw and roll are random, so any wrong split
            // between them shows up.
            const Quaternion q = Quaternion::Euler(x, random.Range(0.f, 360.f), random.Range(0.f, 360.f));
            const Vector3 e = q.eulerAngles();
            ASSERT_PRED_FORMAT3(SameRotation, Quaternion::Euler(e), q, 2e-5f) << "x " << x << ", angles " << Str(e);
        }
    }
}

TEST(QuaternionTest, LookRotationFacesForwardWithUpInItsPlane) {
    struct Case {
        Vector3 forward;
        Vector3 up;
    };
    // The vectors are deliberately of different lengths, and several ups are not perpendicular to
    // forward, so LookRotation has to normalise and straighten them itself.
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}},   {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{3, -4, 12}, {0, 1, 0}},
        {{1, 1, 1}, {0, 0, 1}},   {{0, 2, 1}, {1, 1, 0}},  {{-5, 0.1f, -2}, {0.3f, 2, -0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("forward " + Str(c.forward) + " up " + Str(c.up));
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_PRED_FORMAT3(VecNear, q * Vector3::forward(), c.forward.normalized(), k_tol);
        // The rotated up is up with its forward part removed: no roll.
        const Vector3 expectedUp = Vector3::ProjectOnPlane(c.up, c.forward).normalized();
        EXPECT_PRED_FORMAT3(VecNear, q * Vector3::up(), expectedUp, k_tol);
        // In this frame right is up cross forward: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). Swapping the
        // operands would expect left.
        EXPECT_PRED_FORMAT3(VecNear, q * Vector3::right(), Vector3::Cross(expectedUp, c.forward.normalized()), k_tol);
    }
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0), k_tol);
    // The direction points 45 degrees below the horizon, and looking down is a positive pitch.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::LookRotation(Vector3{0, -1, 1}), Quaternion::Euler(45, 0, 0), k_tol);
}

TEST(QuaternionTest, LookRotationDegenerateInputsStayFinite) {
    struct Case {
        const char* what;
        Vector3 forward;
        Vector3 up;
    };
    // With up parallel to forward, or zero, nothing determines the roll. The loop therefore asks
    // only for the right facing and unit length, which also rules out NaN.
    const Case cases[] = {
        {"straight up", {0, 1, 0}, {0, 1, 0}},
        {"straight down", {0, -3, 0}, {0, 1, 0}},
        {"along a tilted up", {1, 1, 0}, {2, 2, 0}},
        {"zero up", {0, 0, 1}, {0, 0, 0}},
        {"backward along up", {0, 0, -1}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_PRED_FORMAT3(VecNear, q * Vector3::forward(), c.forward.normalized(), k_tol);
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.f, 1e-5f);
    }
    // Looking straight up pitches the view up: the camera's up then points back, not sideways.
    EXPECT_PRED_FORMAT3(VecNear, Quaternion::LookRotation(Vector3::up()) * Vector3::up(), Vector3::back(), k_tol);
    const Quaternion none = Quaternion::LookRotation(Vector3::zero());
    // A zero forward gives the identity. The components are compared one by one because operator==
    // allows for noise and accepts opposite signs.
    EXPECT_EQ(none.x, 0.f);
    EXPECT_EQ(none.y, 0.f);
    EXPECT_EQ(none.z, 0.f);
    EXPECT_EQ(none.w, 1.f);
}

TEST(QuaternionTest, FromToRotationTakesTheShortestTurn) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // For exactly opposite vectors the cross product is zero and gives no axis, so one must be
    // chosen. The pair (1, 0, 0) and (-1, 1e-4, 0) sits just beside that case, where the cross
    // product is tiny but still usable.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},     {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 0, 5}, {0, 0, 2}},  {{0, 0, 1}, {0, 0, -1}},
        {{0, 1, 0}, {0, -1, 0}},    {{1, 1, 0}, {-1, -1, 0}},   {{3, -1, 2}, {-3, 1, -2}}, {{1, 0, 0}, {-1, 1e-4f, 0}},
        {{0.2f, 0.9f, 0}, {0.3f, 0.8f, 0.01f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + Str(c.from) + " to " + Str(c.to));
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_PRED_FORMAT3(VecNear, q * c.from.normalized(), c.to.normalized(), 2e-5f);
        // Reaching the target is not enough, as an added twist about it would also pass the check
        // above. Only the shortest turn has the same angle as the two vectors.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
    // A half turn from forward to back goes about up, so the horizon stays level.
    EXPECT_PRED_FORMAT3(VecNear, Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::up(),
                        Vector3::up(), k_tol);
    // A zero vector has no direction to turn from, so the result must be no turn at all, exactly.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::FromToRotation(Vector3::zero(), Vector3::up()),
                        Quaternion::identity(), 0.f);
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    Random random(3);
    for (int i = 0; i < 50; ++i) {
        const Quaternion q = random.rotation();
        const Vector3 v = random.insideUnitSphere() * 10.f;
        EXPECT_PRED_FORMAT3(VecNear, Quaternion::Inverse(q) * (q * v), v, 1e-5f);
        EXPECT_PRED_FORMAT3(SameRotation, q * Quaternion::Inverse(q), Quaternion::identity(), 1e-6f);
    }
    // Non-unit input still inverts as a quaternion.
    const Quaternion scaled{0, 0, 0, 2};
    // The inverse divides by the squared length: (0, 0, 0, 2) inverts to w = 0.5 and the product
    // is 1. The conjugate alone would give 4.
    EXPECT_FLOAT_EQ((scaled * Quaternion::Inverse(scaled)).w, 1.f);
}

TEST(QuaternionTest, ProductAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    // Pitch first: forward goes down, and yaw leaves down alone. The other way forward ends right.
    EXPECT_PRED_FORMAT3(VecNear, (yaw * pitch) * Vector3::forward(), Vector3::down(), k_tol);
    EXPECT_PRED_FORMAT3(VecNear, (pitch * yaw) * Vector3::forward(), Vector3::right(), k_tol);
    Quaternion q = yaw;
    q *= pitch;
    // Compared without tolerance, so q *= pitch has to mean q * pitch and not the reverse.
    EXPECT_PRED_FORMAT3(SameRotation, q, yaw * pitch, 0.f);
}

TEST(QuaternionTest, AngleAndEqualityTreatOppositeSignsAsOneRotation) {
    struct Case {
        float degrees;
        float expected;
    };
    // The angle between two orientations lies within 0 to 180, so a turn of 270 counts as 90 the
    // other way, -30 as 30 and 360 as 0.
    const Case cases[] = {{0, 0}, {1, 1}, {45, 45}, {90, 90}, {179, 179}, {180, 180}, {270, 90}, {-30, 30}, {360, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Quaternion a = Quaternion::Euler(10, 20, 30);
        // Multiplying a by a turn of the given size puts b that far from it whatever the axis, so
        // an arbitrary axis without unit length serves.
        const Quaternion b = a * Quaternion::AngleAxis(c.degrees, Vector3{1, -2, 0.5f});
        EXPECT_NEAR(Quaternion::Angle(a, b), c.expected, 2e-3f);
        EXPECT_NEAR(Quaternion::Angle(b, a), c.expected, 2e-3f);
    }
    const Quaternion q = Quaternion::Euler(30, 60, 90);
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_TRUE(q == negated);
    // Exactly 0 is expected: the dot product is -1 here, and its sign has to be dropped before the
    // angle is taken.
    EXPECT_EQ(Quaternion::Angle(q, negated), 0.f);
    // Float noise is equal and has no angle; a visible difference is neither.
    EXPECT_TRUE(q == q * Quaternion::AngleAxis(0.01f, Vector3::up()));
    // The dot product is the cosine of half the angle. For 0.05 degrees that is about 1 - 1e-7,
    // one rounding step below 1 in float, so it cannot be told from noise.
    EXPECT_EQ(Quaternion::Angle(q, q * Quaternion::AngleAxis(0.05f, Vector3::up())), 0.f);
    EXPECT_TRUE(q != q * Quaternion::AngleAxis(1.f, Vector3::up()));
    EXPECT_FALSE(q != q);
}

TEST(QuaternionTest, SlerpMovesAtConstantSpeedAlongTheShortArc) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    const float total = Quaternion::Angle(a, b);
    for (float t : {0.f, 0.1f, 0.25f, 0.5f, 0.9f, 1.f}) {
        SCOPED_TRACE(t);
        const Quaternion s = Quaternion::Slerp(a, b, t);
        // Constant speed means that the angle from a grows in proportion to t. Together with the
        // next check, the two parts add up to the whole, so s lies on the arc and not beside it.
        EXPECT_NEAR(Quaternion::Angle(a, s), t * total, 0.05f);
        EXPECT_NEAR(Quaternion::Angle(s, b), (1 - t) * total, 0.05f);
    }
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Slerp(a, b, 0), a, k_tol);
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Slerp(a, b, 1), b, k_tol);
    // Slerp clamps t, so values outside 0 to 1 stop at the ends; SlerpUnclamped is the form that
    // goes on.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Slerp(a, b, -2), a, k_tol);
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Slerp(a, b, 3), b, k_tol);
    // Between equal ends the angle is 0, and the slerp formula would divide by its sine.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Slerp(a, a, 0.5f), a, k_tol);
}

TEST(QuaternionTest, InterpolationTakesTheShortArcWhateverTheSign) {
    // -AngleAxis(90) is the same orientation written the long way round; halfway must still be 45.
    const Quaternion quarter = Quaternion::AngleAxis(90, Vector3::up());
    const Quaternion longWay{-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    const Quaternion eighth = Quaternion::AngleAxis(45, Vector3::up());
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Slerp(Quaternion::identity(), longWay, 0.5f), eighth, k_tol);
    // Lerp follows the chord and then normalises, so in general it differs from Slerp, but halfway
    // the two meet by symmetry.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Lerp(Quaternion::identity(), longWay, 0.5f), eighth, k_tol);
    // At t = 2 the quarter turn is carried on to 180 degrees. The short arc must be picked before
    // extrapolating, or the result would head the other way.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::SlerpUnclamped(Quaternion::identity(), longWay, 2.f),
                        Quaternion::AngleAxis(180, Vector3::up()), k_tol);
    // A negative t runs backwards from the start, giving -90.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::SlerpUnclamped(Quaternion::identity(), quarter, -1.f),
                        Quaternion::AngleAxis(-90, Vector3::up()), k_tol);
    // Lerp clamps and normalises.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Lerp(Quaternion::identity(), quarter, 5.f), quarter, k_tol);
}

TEST(QuaternionTest, RotateTowardsStepsByTheLimitAndLandsExactly) {
    const Quaternion from = Quaternion::Euler(0, 0, 0);
    const Quaternion to = Quaternion::Euler(30, 80, -20);
    const float total = Quaternion::Angle(from, to);
    const float step = 7.f;
    Quaternion q = from;
    int steps = 0;
    // The components are compared directly because operator== would accept a q that is merely
    // close and end the loop too early. The limit of 100 steps stops it if the target is never hit
    // exactly.
    while (!(q.x == to.x && q.y == to.y && q.z == to.z && q.w == to.w) && steps < 100) {
        const float before = Quaternion::Angle(q, to);
        q = Quaternion::RotateTowards(q, to, step);
        ++steps;
        const float after = Quaternion::Angle(q, to);
        // The last step covers only what is left of the gap, so its size is not compared with the
        // limit.
        if (after > 0.f) {
            EXPECT_NEAR(before - after, step, 0.05f) << "step " << steps;
        }
    }
    // Whole steps of 7 degrees plus one shorter final step make the quotient rounded up.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / step)));
    // A step at least as large as the gap returns the target itself, bit for bit.
    const Quaternion reached = Quaternion::RotateTowards(from, to, total + 1.f);
    EXPECT_TRUE(reached.x == to.x && reached.y == to.y && reached.z == to.z && reached.w == to.w);
    // A limit of 0 must leave the rotation where it was.
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::RotateTowards(from, to, 0.f), from, k_tol);
}

TEST(QuaternionTest, NormalizeRepairsScaleAndRejectsZero) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    const Quaternion scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
    // The dot product of a quaternion with itself is its squared length, 9 before normalising and
    // 1 after.
    EXPECT_NEAR(Quaternion::Dot(scaled.normalized(), scaled.normalized()), 1.f, 1e-6f);
    EXPECT_PRED_FORMAT3(SameRotation, Quaternion::Normalize(scaled), q, k_tol);
    const Quaternion zero{0, 0, 0, 0};
    // A zero quaternion has no orientation to recover. It becomes the identity, where dividing by
    // its length would give NaN.
    EXPECT_PRED_FORMAT3(SameRotation, zero.normalized(), Quaternion::identity(), 0.f);
    Quaternion inPlace = scaled;
    // The member form changes the object itself, unlike the static Normalize and normalized(),
    // which return a result; all three must agree.
    inPlace.Normalize();
    EXPECT_PRED_FORMAT3(SameRotation, inPlace, q, k_tol);
}

}  // namespace
}  // namespace engine
