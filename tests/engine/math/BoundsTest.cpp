/*
 * Checks an axis-aligned box, stored as a centre and half sizes, mostly against the shared k_box.
 * Tables move points and other boxes across its faces, edges and corners, where the rule for the
 * boundary matters: touching counts as inside and as intersecting. The last test follows how a box
 * grows.
 */
#include "engine/math/Bounds.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A box from (-1,0,2) to (3,2,4).
const Bounds k_box({1, 1, 3}, {4, 2, 2});

TEST(BoundsTest, ConstructsFromCentreAndSize) {
    // Extents are half the size, so the low x is 1 - 2 = -1 and the high x is 1 + 2 = 3.
    EXPECT_EQ(k_box.extents, (Vector3{2, 1, 1}));
    EXPECT_EQ(k_box.size(), (Vector3{4, 2, 2}));
    EXPECT_EQ(k_box.min(), (Vector3{-1, 0, 2}));
    EXPECT_EQ(k_box.max(), (Vector3{3, 2, 4}));
    Bounds b;
    b.SetMinMax({-1, 0, 2}, {3, 2, 4});
    EXPECT_EQ(b, k_box);
    EXPECT_EQ(Bounds().size(), Vector3::zero());
}

TEST(BoundsTest, ContainsAndClosestPointAgreeOnTheBoundary) {
    struct Case {
        const char* what;
        Vector3 point;
        bool inside;
        Vector3 closest;
    };
    // Each axis is limited on its own: {5, 3, 3} goes to {3, 2, 3}, and a point inside comes back
    // unchanged.
    const Case cases[] = {
        {"centre", {1, 1, 3}, true, {1, 1, 3}},
        {"on a face", {3, 1, 3}, true, {3, 1, 3}},
        {"on a corner", {-1, 0, 2}, true, {-1, 0, 2}},
        {"just past a face", {3.0001f, 1, 3}, false, {3, 1, 3}},
        {"beside an edge", {5, 3, 3}, false, {3, 2, 3}},
        {"beyond a corner", {-4, -4, 10}, false, {-1, 0, 4}},
        {"below", {1, -2, 3}, false, {1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(k_box.Contains(c.point), c.inside);
        EXPECT_EQ(k_box.ClosestPoint(c.point), c.closest);
        EXPECT_FLOAT_EQ(k_box.SqrDistance(c.point), (c.closest - c.point).sqrMagnitude());
    }
    // The offset from {3, 2, 3} is {2, 1, 0}, so the result is 4 + 1 + 0 = 5.
    EXPECT_FLOAT_EQ(k_box.SqrDistance({5, 3, 3}), 5);
}

TEST(BoundsTest, IntersectsCountsTouching) {
    struct Case {
        const char* what;
        Bounds other;
        bool hit;
    };
    // A gap on one axis is enough to separate boxes: the one at x 5.1 starts at 5.1 - 2 = 3.1,
    // past the face at 3.
    const Case cases[] = {
        {"itself", k_box, true},
        {"inside it", Bounds({1, 1, 3}, {0.1f, 0.1f, 0.1f}), true},
        {"containing it", Bounds({0, 0, 0}, {100, 100, 100}), true},
        {"overlapping a corner", Bounds({3, 2, 4}, {1, 1, 1}), true},
        {"touching a face", Bounds({4, 1, 3}, {2, 2, 2}), true},
        {"touching only at a corner", Bounds({4, 3, 5}, {2, 2, 2}), true},
        {"apart on x only", Bounds({5.1f, 1, 3}, {4, 2, 2}), false},
        {"apart on y only", Bounds({1, -1.5f, 3}, {4, 2, 2}), false},
        {"apart on z only", Bounds({1, 1, 6}, {4, 2, 1}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(k_box.Intersects(c.other), c.hit);
        // Asked both ways, as the answer must not depend on which box is asked.
        EXPECT_EQ(c.other.Intersects(k_box), c.hit);
    }
}

TEST(BoundsTest, EncapsulateAndExpandGrowTheBox) {
    Bounds b = k_box;
    b.Encapsulate(Vector3{1, 1, 3});  // already inside: unchanged
    EXPECT_EQ(b, k_box);
    b.Encapsulate(Vector3{5, -1, 3});
    EXPECT_EQ(b.min(), (Vector3{-1, -1, 2}));
    EXPECT_EQ(b.max(), (Vector3{5, 2, 4}));
    // This box spans {-1, -1, 9} to {1, 1, 11}, so only the high z moves, from 4 to 11.
    b.Encapsulate(Bounds({0, 0, 10}, {2, 2, 2}));
    EXPECT_EQ(b.min(), (Vector3{-1, -1, 2}));
    EXPECT_EQ(b.max(), (Vector3{5, 2, 11}));

    Bounds grown = k_box;
    grown.Expand(2);  // the size grows by 2, so each face moves out by 1
    EXPECT_EQ(grown.center, k_box.center);
    EXPECT_EQ(grown.size(), (Vector3{6, 4, 4}));
    // A negative amount shrinks its axis: 6 - 2 = 4, 4 + 0 = 4 and 4 + 2 = 6.
    grown.Expand(Vector3{-2, 0, 2});
    EXPECT_EQ(grown.size(), (Vector3{4, 4, 6}));
}

}  // namespace
}  // namespace engine
