/*
 * Tests Matrix4x4 against independent ways of getting the same result: quaternion arithmetic for
 * TRS, the identity for inverses, and known corner points for projections. One set of poses serves
 * both the TRS and the inverse tests. Matrices are stored by column and multiply column vectors,
 * so the right factor acts first. World space has +Z forward while eye space looks down -Z, and
 * several expected signs in the projection and LookAt tests follow from that.
 */
#include "engine/math/Matrix4x4.h"

#include "engine/math/Random.h"
#include "tests/engine/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using math_test::Str;
using math_test::VecNear;

::testing::AssertionResult MatrixNear(const char* ae, const char* be, const char*, const Matrix4x4& a,
                                      const Matrix4x4& b, float tolerance) {
    // Index i is row i % 4 of column i / 4, so 13 is row 1 of column 3.
    for (int i = 0; i < 16; ++i) {
        // Written as a negated <= so that a NaN entry, for which the comparison is false, counts
        // as a difference.
        if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << ae << " and " << be << " differ at row " << i % 4 << ", column "
                                                 << i / 4 << ": " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// The three arguments of TRS, kept apart so that a test can also apply them by hand.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// The rows add difficulty step by step: no transform, a plain turn, uneven scale, a pitch close to
// the pole with a scale from 0.01 to 4, and a negative scale that makes the determinant -2.
const Pose k_poses[] = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{1, 2, 3}, Quaternion::Euler(0, 90, 0), {1, 1, 1}},
    {{-5, 0.5f, 12}, Quaternion::Euler(30, -45, 10), {2, 3, 0.5f}},
    {{100, -200, 300}, Quaternion::Euler(89, 170, -60), {0.01f, 4, 1}},
    {{0, 1, 0}, Quaternion::Euler(10, 20, 30), {-1, 1, 2}},  // mirrored
};

TEST(Matrix4x4Test, TrsMatchesScaleThenRotateThenTranslate) {
    Random random(2);
    for (const Pose& p : k_poses) {
        SCOPED_TRACE("position " + Str(p.position) + " scale " + Str(p.scale));
        const Matrix4x4 m = Matrix4x4::TRS(p.position, p.rotation, p.scale);
        for (int i = 0; i < 20; ++i) {
            const Vector3 v = random.insideUnitSphere() * 5.f;
            const Vector3 expected = p.rotation * Vector3::Scale(p.scale, v) + p.position;
            // Float error grows with the size of the coordinates, so the tolerance does as well:
            // about 0.004 for a result near (100, -200, 300), but 1e-5 close to the origin.
            const float tol = 1e-5f * (1.f + expected.magnitude());
            EXPECT_PRED_FORMAT3(VecNear, m.MultiplyPoint(v), expected, tol);
            // The 3x4 form may ignore the bottom row, which for a TRS matrix is (0, 0, 0, 1), so
            // both forms must agree.
            EXPECT_PRED_FORMAT3(VecNear, m.MultiplyPoint3x4(v), expected, tol);
            // A vector is a direction, so the translation must not reach it.
            EXPECT_PRED_FORMAT3(VecNear, m.MultiplyVector(v), p.rotation * Vector3::Scale(p.scale, v), tol);
        }
        // Column-major storage as OpenGL takes it: the translation is the last column.
        EXPECT_EQ(m.m[12], p.position.x);
        EXPECT_EQ(m.m[13], p.position.y);
        EXPECT_EQ(m.m[14], p.position.z);
        // The call operator takes row then column, making (0, 3) the same entry as m[12].
        EXPECT_EQ(m(0, 3), p.position.x);
        EXPECT_EQ(m(3, 3), 1.f);
    }
}

TEST(Matrix4x4Test, InverseUndoesTheTransform) {
    for (const Pose& p : k_poses) {
        SCOPED_TRACE("position " + Str(p.position) + " scale " + Str(p.scale));
        const Matrix4x4 m = Matrix4x4::TRS(p.position, p.rotation, p.scale);
        const Matrix4x4 inv = m.inverse();
        // Both orders are checked, as an inverse has to work from either side.
        EXPECT_PRED_FORMAT3(MatrixNear, m * inv, Matrix4x4::identity(), 1e-4f);
        EXPECT_PRED_FORMAT3(MatrixNear, inv * m, Matrix4x4::identity(), 1e-4f);
        const Vector3 v{0.3f, -2, 7};
        EXPECT_PRED_FORMAT3(VecNear, inv.MultiplyPoint3x4(m.MultiplyPoint3x4(v)), v, 1e-3f);
        // Rotation has determinant 1 and translation adds nothing, so the product of the scales
        // remains: 2 * 3 * 0.5 = 3 for the third pose.
        const float expectedDet = p.scale.x * p.scale.y * p.scale.z;
        // The tolerance is relative, because the fourth pose has a determinant of only 0.04.
        EXPECT_NEAR(m.determinant(), expectedDet, 1e-4f * std::fabs(expectedDet));
    }
    // Projections, whose bottom row is not (0,0,0,1), invert too.
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 16.f / 9, 0.3f, 1000) *
                           Matrix4x4::LookAt({1, 2, -10}, {3, -1, 4}, Vector3::up());
    EXPECT_PRED_FORMAT3(MatrixNear, proj * proj.inverse(), Matrix4x4::identity(), 1e-4f);
    const Vector3 world{0.5f, 0.25f, 3};
    // MultiplyPoint is needed in both directions because a projection changes w and the result
    // must be divided by it.
    EXPECT_PRED_FORMAT3(VecNear, proj.inverse().MultiplyPoint(proj.MultiplyPoint(world)), world, 1e-3f);
    // So do arbitrary matrices, every entry in play.
    Random random(6);
    for (int k = 0; k < 20; ++k) {
        Matrix4x4 general;
        for (float& e : general.m) e = random.Range(-2.f, 2.f);
        // Matrices close to singular are skipped: their inverses have large entries, and rounding
        // alone could exceed the tolerance.
        if (std::fabs(general.determinant()) < 0.1f) continue;
        EXPECT_PRED_FORMAT3(MatrixNear, general * general.inverse(), Matrix4x4::identity(), 1e-4f);
    }
    // No inverse: the zero matrix, never NaN.
    const Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
    EXPECT_EQ(flat.inverse(), Matrix4x4::zero());
    EXPECT_EQ(flat.determinant(), 0.f);
}

TEST(Matrix4x4Test, ProductComposesRightToLeft) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    const Matrix4x4 b = Matrix4x4::TRS({-4, 0, 1}, Quaternion::Euler(45, 0, 10), {1, 3, 1});
    const Vector3 p{0.5f, -1, 2};
    EXPECT_PRED_FORMAT3(VecNear, (a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p)), 1e-5f);
    const Matrix4x4 turnThenShift = Matrix4x4::Translate({1, 0, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
    // Forward turns into (1, 0, 0) and then shifts to (2, 0, 0). Shifting first would give (1, 0,
    // 1), which turns into (1, 0, -1).
    EXPECT_PRED_FORMAT3(VecNear, turnThenShift.MultiplyPoint(Vector3::forward()), (Vector3{2, 0, 0}), 1e-6f);
    EXPECT_PRED_FORMAT3(VecNear, Matrix4x4::Scale({1, 2, 3}).MultiplyVector(Vector3::one()), (Vector3{1, 2, 3}), 0.f);
    EXPECT_EQ(Matrix4x4::identity() * a, a);
    const Matrix4x4 t = a.transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), a(c, r));
    // A default-constructed matrix must be the identity, so that it changes nothing when used as
    // it is.
    Matrix4x4 untouched;
    EXPECT_EQ(untouched, Matrix4x4::identity());
}

TEST(Matrix4x4Test, PerspectiveMapsTheFrustumOntoTheClipCube) {
    const float fov = 60, aspect = 2, n = 0.5f, f = 100;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, n, f);
    // Half the height of the view at distance 1, here tan(30 degrees) or about 0.577. The field of
    // view is vertical; aspect only widens x.
    const float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case {
        const char* what;
        Vector3 eye;  // OpenGL eye space: looking down -Z
        float ndcX, ndcY;
        float ndcZ;  // NaN: depth in between, not checked
    };
    // NaN marks a depth that is not checked. It never equals itself, so the loop must ask isnan.
    const float between = std::nanf("");
    // Edge points scale with their depth: at 10 units the top edge is at y = 5.77 and, with aspect
    // 2, the right edge at x = 11.5. Depth runs from -1 at the near plane to 1 at the far plane.
    const Case cases[] = {
        {"centre of the near plane", {0, 0, -n}, 0, 0, -1},
        {"centre of the far plane", {0, 0, -f}, 0, 0, 1},
        {"top edge", {0, halfHeight * 10, -10}, 0, 1, between},
        {"right edge", {halfHeight * aspect * 10, 0, -10}, 1, 0, between},
        {"bottom-left far corner", {-halfHeight * aspect * f, -halfHeight * f, -f}, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 ndc = p.MultiplyPoint(c.eye);
        EXPECT_NEAR(ndc.x, c.ndcX, 1e-4f);
        EXPECT_NEAR(ndc.y, c.ndcY, 1e-4f);
        if (!std::isnan(c.ndcZ)) {
            EXPECT_NEAR(ndc.z, c.ndcZ, 1e-4f);
        }
    }
    // Points in front of the camera get a positive w.
    EXPECT_GT(p(3, 2) * -10.f + p(3, 3), 0.f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxOntoTheClipCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 6, -1, 3, 0.1f, 50);
    EXPECT_PRED_FORMAT3(VecNear, o.MultiplyPoint({-4, -1, -0.1f}), (Vector3{-1, -1, -1}), 1e-5f);
    EXPECT_PRED_FORMAT3(VecNear, o.MultiplyPoint({6, 3, -50}), (Vector3{1, 1, 1}), 1e-5f);
    // The middle of the box lands on the origin: (-4 + 6) / 2 = 1, (-1 + 3) / 2 = 1 and (0.1 + 50)
    // / 2 = 25.05. Near and far are distances, so the matching z is negative.
    EXPECT_PRED_FORMAT3(VecNear, o.MultiplyPoint({1, 1, -25.05f}), (Vector3{0, 0, 0}), 1e-5f);
}

TEST(Matrix4x4Test, LookAtPutsTheTargetStraightAheadWithoutMirroring) {
    struct Case {
        Vector3 eye;
        Vector3 target;
        Vector3 up;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 5}, {0, 1, 0}},
        {{3, 4, -8}, {-1, 0, 2}, {0, 1, 0}},
        {{0, 10, 0}, {0, 0, 0}, {0, 1, 0}},  // straight down: up is parallel to the view
        {{1, 1, 1}, {2, 3, 4}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("eye " + Str(c.eye) + " target " + Str(c.target));
        const Matrix4x4 view = Matrix4x4::LookAt(c.eye, c.target, c.up);
        // LookRotation builds the same camera by another path, and its axes serve as the reference
        // for the view matrix.
        const Quaternion camera = Quaternion::LookRotation(c.target - c.eye, c.up);
        const float distance = Vector3::Distance(c.eye, c.target);
        EXPECT_PRED_FORMAT3(VecNear, view.MultiplyPoint(c.eye), Vector3::zero(), 1e-5f);
        // Eye space looks down -Z, so a target straight ahead has a negative z equal to its
        // distance.
        EXPECT_PRED_FORMAT3(VecNear, view.MultiplyPoint(c.target), (Vector3{0, 0, -distance}), 1e-4f);
        // The camera's right and up stay right and up on screen.
        EXPECT_PRED_FORMAT3(VecNear, view.MultiplyVector(camera * Vector3::right()), Vector3::right(), 1e-5f);
        EXPECT_PRED_FORMAT3(VecNear, view.MultiplyVector(camera * Vector3::up()), Vector3::up(), 1e-5f);
        // The view changes from +Z forward to -Z forward, a single flip of one axis, so the
        // determinant is -1 and not 1. The checks on right and up above show that the flip falls
        // on depth and not on the picture.
        EXPECT_NEAR(view.determinant(), -1.f, 1e-5f);
    }
    // Seen through a perspective: a point right of and above the target lands right of and above
    // the centre of the screen, in front of the camera.
    const Matrix4x4 clip = Matrix4x4::Perspective(60, 1, 0.1f, 100) * Matrix4x4::LookAt({0, 0, -10}, {}, Vector3::up());
    // The point is 10 units ahead, where half the view is 5.77 high, so x and y come out near 1 /
    // 5.77 = 0.17.
    const Vector3 ndc = clip.MultiplyPoint({1, 1, 0});
    EXPECT_GT(ndc.x, 0.f);
    EXPECT_GT(ndc.y, 0.f);
    EXPECT_GT(ndc.z, -1.f);
    EXPECT_LT(ndc.z, 1.f);
    const Vector3 centre = clip.MultiplyPoint({});
    EXPECT_NEAR(centre.x, 0.f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.f, 1e-6f);
}

}  // namespace
}  // namespace engine
