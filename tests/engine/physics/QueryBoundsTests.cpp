// Overlaps and casts answer clear cases from the shapes' own geometry and skip objects a cast cannot reach
// before its nearest hit, leaving the close calls to the narrow phase. A wrong bound shows as a miss or a
// false hit next to a turned box, a sphere or a capsule at a few millimetres either side of touching, or
// as a far object lost behind a near one.

#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;

enum class Target { TurnedBox, Sphere, Capsule, LyingCapsule };

const char* Name(Target t) {
    switch (t) {
    case Target::TurnedBox: return "turned box";
    case Target::Sphere: return "sphere";
    case Target::Capsule: return "capsule";
    case Target::LyingCapsule: return "lying capsule";
    }
    return "";
}

// A target centred at the origin whose surface, seen from +x, is at x = 1.
Collider& Place(Runtime& rt, Target t) {
    auto& o = rt.CreateObject(Name(t));
    switch (t) {
    case Target::TurnedBox: {
        // Turned 45 degrees about x, so its face toward +x stays at x = 1 while its box grows in y and z.
        o.transform().SetRotation(Quaternion::Euler(45, 0, 0));
        auto& c = o.AddComponent<BoxCollider>();
        c.size = {2, 1.2f, 1.2f};
        return c;
    }
    case Target::Sphere: {
        auto& c = o.AddComponent<SphereCollider>();
        c.radius = 1;
        return c;
    }
    case Target::Capsule: {
        auto& c = o.AddComponent<CapsuleCollider>();
        c.radius = 1;
        c.height = 3;
        return c;
    }
    case Target::LyingCapsule: {
        // Lying along z: its side toward +x is at its radius.
        o.transform().SetRotation(Quaternion::Euler(90, 0, 0));
        auto& c = o.AddComponent<CapsuleCollider>();
        c.radius = 0.6f;
        c.height = 2.8f;
        return c;
    }
    }
    return o.AddComponent<SphereCollider>();
}

// Where the target's surface is along +x from its centre, at y = z = 0.
float Surface(Target t) { return t == Target::LyingCapsule ? 0.6f : 1.0f; }

const Target k_targets[] = {Target::TurnedBox, Target::Sphere, Target::Capsule, Target::LyingCapsule};
// Signed gaps to the surface: overlapping below zero.
const float k_gaps[] = {-0.05f, -0.006f, 0.006f, 0.05f};

TEST(QueryBounds, OverlapsAtAFewMillimetresEitherSideOfTouchingFollowTheGeometry) {
    for (Target t : k_targets)
        for (float gap : k_gaps) {
            Runtime rt;
            Collider& target = Place(rt, t);
            rt.Frame(k_dt);
            const float x = Surface(t) + gap;
            Collider* found[4] = {};
            const bool sphere = Physics::OverlapSphereNonAlloc({x + 0.3f, 0, 0}, 0.3f, found, 4) > 0;
            // An upright capsule beside it, and one lying along x with its end at x.
            const bool upright =
                Physics::OverlapCapsuleNonAlloc({x + 0.4f, -0.5f, 0}, {x + 0.4f, 0.5f, 0}, 0.4f, found, 4) > 0;
            const bool lying = Physics::OverlapCapsuleNonAlloc({x + 0.4f, 0, 0}, {x + 2, 0, 0}, 0.4f, found, 4) > 0;
            const bool expected = gap < 0;
            EXPECT_EQ(sphere, expected) << Name(t) << " gap " << gap << ": sphere";
            EXPECT_EQ(upright, expected) << Name(t) << " gap " << gap << ": upright capsule";
            EXPECT_EQ(lying, expected) << Name(t) << " gap " << gap << ": lying capsule";
            if (expected) {
                EXPECT_EQ(found[0], &target);
            }
        }
}

TEST(QueryBounds, CastsGrazingATargetHitItOnlyWhereTheyComeWithinReach) {
    // Casts along z past the target's +x side, a few millimetres into it or clear of it; and straight at it
    // from a distance, which must stop at its surface.
    for (Target t : k_targets)
        for (float gap : k_gaps) {
            Runtime rt;
            Place(rt, t);
            rt.Frame(k_dt);
            const float x = Surface(t) + gap;
            RaycastHit hit;
            const bool sphere = Physics::SphereCast({x + 0.3f, 0, -3}, 0.3f, Vector3::forward(), hit, 6);
            const bool upright =
                Physics::CapsuleCast({x + 0.4f, -0.5f, -3}, {x + 0.4f, 0.5f, -3}, 0.4f, Vector3::forward(), hit, 6);
            const bool expected = gap < 0;
            EXPECT_EQ(sphere, expected) << Name(t) << " gap " << gap << ": sphere";
            EXPECT_EQ(upright, expected) << Name(t) << " gap " << gap << ": upright capsule";
        }
    for (Target t : k_targets) {
        Runtime rt;
        Collider& target = Place(rt, t);
        rt.Frame(k_dt);
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({5, 0, 0}, 0.3f, Vector3::left(), hit, 10)) << Name(t);
        EXPECT_EQ(hit.collider, &target);
        EXPECT_NEAR(hit.distance, 5 - 0.3f - Surface(t), 2e-3f) << Name(t);
        ASSERT_TRUE(Physics::CapsuleCast({5, -0.2f, 0}, {5, 0.2f, 0}, 0.3f, Vector3::left(), hit, 10)) << Name(t);
        EXPECT_NEAR(hit.distance, 5 - 0.3f - Surface(t), 2e-3f) << Name(t);
    }
}

TEST(QueryBounds, CastsFindTheNearestOfSeveralTargetsWhicheverIsTestedFirst) {
    // Created far to near and near to far, so that either comes first to the narrow phase.
    for (bool nearFirst : {false, true}) {
        Runtime rt;
        std::vector<Collider*> boxes;
        for (int i = 0; i < 4; ++i) {
            const int k = nearFirst ? i : 3 - i;
            boxes.push_back(&Box(rt, "Box", {0, 0, 2.0f + 3.0f * k}, {1, 1, 1}));
        }
        rt.Frame(k_dt);
        Collider* nearest = boxes[nearFirst ? 0 : 3];
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({0, 0, -2}, 0.3f, Vector3::forward(), hit, 20));
        EXPECT_EQ(hit.collider, nearest);
        EXPECT_NEAR(hit.distance, 3.2f, 2e-3f);
        ASSERT_TRUE(Physics::CapsuleCast({0, -0.2f, -2}, {0, 0.2f, -2}, 0.3f, Vector3::forward(), hit, 20));
        EXPECT_EQ(hit.collider, nearest);
        EXPECT_NEAR(hit.distance, 3.2f, 2e-3f);
        // A cast that starts past the first still reaches the next.
        ASSERT_TRUE(Physics::SphereCast({0, 0, 3.5f}, 0.3f, Vector3::forward(), hit, 20));
        EXPECT_EQ(hit.collider, boxes[nearFirst ? 1 : 2]);
        EXPECT_NEAR(hit.distance, 4.5f - 0.3f - 3.5f + 0.0f, 2e-3f);
    }
}

}  // namespace

namespace {

// Casts made again with the same inputs reuse the answer found before; any change to the target or to
// the cast must give a fresh one.
TEST(QueryBounds, RepeatedCastsSeeEveryChangeOfTargetOrCast) {
    struct Change {
        const char* what;
        void (*apply)(BoxCollider& box);
        float expected;  // the sphere cast's hit distance afterwards; negative: no hit
    };
    const Change changes[] = {
        {"unchanged", [](BoxCollider&) {}, 1.7f},
        {"moved nearer", [](BoxCollider& b) { b.transform().SetPosition({0, 0, 2.5f}); }, 1.2f},
        {"grown", [](BoxCollider& b) { b.size = {1, 1, 2}; }, 1.2f},
        {"turned a quarter", [](BoxCollider& b) { b.transform().SetRotation(Quaternion::Euler(0, 90, 0)); }, 1.7f},
        // Its edge leads by half the diagonal less the face, less what the edge's rounding takes off.
        {"turned so its edge leads", [](BoxCollider& b) { b.transform().SetRotation(Quaternion::Euler(0, 45, 0)); },
         1.7f - 0.2071f + 0.0041f},
        {"moved aside", [](BoxCollider& b) { b.transform().SetPosition({3, 0, 3}); }, -1},
    };
    for (const Change& change : changes) {
        Runtime rt;
        BoxCollider& box = Box(rt, "Box", {0, 0, 3}, {1, 1, 1});
        // Far apart, so that the world's bounds, and with them how far a cast reaches, stay the same.
        Box(rt, "Anchor", {-40, 0, -40}, {1, 1, 1});
        Box(rt, "Anchor", {40, 0, 40}, {1, 1, 1});
        rt.Frame(k_dt);
        RaycastHit hit;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Physics::SphereCast({0, 0, 0.5f}, 0.3f, Vector3::forward(), hit, 5));
            EXPECT_NEAR(hit.distance, 1.7f, 2e-3f);
        }
        change.apply(box);
        rt.Frame(k_dt);
        const bool found = Physics::SphereCast({0, 0, 0.5f}, 0.3f, Vector3::forward(), hit, 5);
        EXPECT_EQ(found, change.expected >= 0) << change.what;
        if (found) {
            EXPECT_NEAR(hit.distance, change.expected, 2e-3f) << change.what;
        }
        // The cast itself changed: a wider sphere meets the unchanged target sooner.
        if (change.expected >= 0) {
            ASSERT_TRUE(Physics::SphereCast({0, 0, 0.5f}, 0.4f, Vector3::forward(), hit, 5)) << change.what;
            EXPECT_NEAR(hit.distance, change.expected - 0.1f, 3e-3f) << change.what;
        }
    }
}

}  // namespace
