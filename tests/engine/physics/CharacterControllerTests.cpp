/*
 * Drives a CharacterController through small scenes of boxes and checks where it comes to rest,
 * which CollisionFlags its moves return and whether it counts as grounded. The fixture lays a
 * ground, and WalkFor repeats a Move followed by a runtime frame, while GapTo measures distance
 * with overlap queries, independently of the controller. Expected positions are mostly a surface's
 * position less the capsule's radius and the skin width. Tests that loop over cases destroy their
 * objects and run one more frame before the next case.
 */
#include "PhysicsTestSupport.h"

namespace {

using namespace physics_test;

constexpr float k_skin = 0.08f;  // the controller's default skin width: it rests that far above the ground

// Every test gets a fixture of its own, and with it a new Runtime, so nothing built in one test
// reaches the next.
class Controllers : public ::testing::Test {
protected:
    // How far the capsule is from a collider, to within a tenth of the skin width (or -1 when closer).
    static float GapTo(const CharacterController& c, const Collider& other) {
        const Vector3 base = c.transform().position() + c.center;
        const Vector3 p1 = base - Vector3::up() * (c.height / 2 - c.radius), p2 = base + Vector3::up() * (c.height / 2 - c.radius);
        // Eight hits fit. In a more crowded scene the wanted collider could be left out, and the
        // gap would come out too large.
        Collider* found[8];
        // Widens the capsule by 0.008 at a time until the query reports the other collider. The
        // result can exceed the true gap by up to one step: 0.075 gives 0.08. It is 0 if they
        // overlap at the capsule's own radius.
        for (float gap = 0; gap < 1; gap += k_skin / 10) {
            const int n = Physics::OverlapCapsuleNonAlloc(p1, p2, c.radius + gap, found, 8);
            if (std::find(found, found + n, &other) != found + n) return gap;
        }
        return 1;
    }
    // Centred half its thickness down, the ground has its top at y = 0, so feet rest at y =
    // k_skin.
    Controllers() { Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40}); }
    // Walks for a number of frames; returns the flags of the last move.
    CollisionFlags WalkFor(CharacterController& c, Vector3 velocity, int frames) {
        // A new Walk has no fall speed yet, so a fall split over two calls starts again from zero.
        // Once grounded, it asks for 2 units per second downwards, about 0.033 a frame, which
        // keeps the capsule pressed to the ground and Below in the flags.
        Walk walk{c, rt};
        CollisionFlags last = None;
        for (int i = 0; i < frames; ++i) last = walk.Frame(velocity);
        return last;
    }
    // A ramp rising along +X from x = 2 at `degrees`, its top face through (2, 0, 0).
    BoxCollider& Ramp(float degrees) {
        const float a = degrees * Mathf::Deg2Rad;
        const Vector3 along{Mathf::Cos(a), Mathf::Sin(a), 0}, normal{-Mathf::Sin(a), Mathf::Cos(a), 0};
        // The centre lies half the length up the slope and half the thickness under the top face,
        // which puts the lower end of that face at (2, 0, 0) whatever the angle.
        auto& ramp = Box(rt, "Ramp", Vector3{2, 0, 0} + along * 10.0f - normal * 0.5f, {20, 1, 10});
        ramp.transform().SetRotation(Quaternion::Euler(0, 0, degrees));
        return ramp;
    }
    Runtime rt;
};

TEST_F(Controllers, FallsLandsAndStaysGroundedThenLeavesTheGroundOffAnEdge) {
    auto& c = Controller(rt, "Player", {0, 3, 0});
    EXPECT_FALSE(c.isGrounded());
    rt.Frame(k_dt);
    EXPECT_EQ(c.Move({0.1f, -0.2f, 0}), None) << "falling freely";
    EXPECT_NEAR(Vector3::Distance(c.velocity(), Vector3{0.1f, -0.2f, 0} / k_dt), 0, 1e-2f)
        << "the last move's displacement over the frame time";
    // Falling 2.8 units at 20 per second squared takes about 0.53 seconds, some 32 frames, so the
    // last flags come from standing.
    EXPECT_EQ(WalkFor(c, {}, 60), Below);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(FeetHeight(c), k_skin, 0.01f);
    // Walk still asks for a downward move here, so the velocity must come from the distance
    // covered, not the distance asked for.
    EXPECT_NEAR(c.velocity().magnitude(), 0, 1e-3f) << "it did not move: standing";

    auto& shelf = Box(rt, "Shelf", {20, 4.5f, 0}, {4, 1, 4});  // top at 5, edge at x = 22
    c.transform().SetPosition({20, 5 + k_skin, 0});
    EXPECT_EQ(WalkFor(c, {}, 2), Below);
    EXPECT_EQ(c.collisionFlags(), Below);
    WalkFor(c, {5, 0, 0}, 12);
    EXPECT_TRUE(c.isGrounded()) << "a capsule stands on an edge while any of it is over the shelf";
    // The first 12 frames led to x = 21. Another 20 add 1.67, and at 22.67 the centre is past the
    // edge by more than the radius of 0.5.
    WalkFor(c, {5, 0, 0}, 20);
    EXPECT_FALSE(c.isGrounded());
    EXPECT_LT(FeetHeight(c), 5.0f);
    (void)shelf;
}

TEST_F(Controllers, ClimbsStepsUpToStepOffsetAndIsBlockedByHigherOnes) {
    // 0.28 and 0.32 close in on the default step offset from both sides.
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.28f, true}, {0.32f, false}, {0.6f, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("step " + std::to_string(k.height));
        auto& step = Box(rt, "Step", {4, k.height / 2, 0}, {4, k.height, 10});  // from x = 2 to 6
        auto& c = Controller(rt, "Player", {0, k_skin, 0});
        WalkFor(c, {}, 2);
        const CollisionFlags last = WalkFor(c, {4, 0, 0}, 45);  // 3 units: past the step's near face
        if (k.climbs) {
            EXPECT_NEAR(FeetHeight(c), k.height + k_skin, 0.01f);
            EXPECT_GT(c.transform().position().x, 2.5f);
            EXPECT_EQ(last, Below);
        } else {
            EXPECT_NEAR(FeetHeight(c), k_skin, 0.01f);
            // The bound is looser than the radius because the round bottom meets the step's edge.
            // For a step of 0.32 the lower sphere's centre is 0.26 above that edge, where the
            // capsule reaches out only 0.43.
            EXPECT_LT(c.transform().position().x, 2 - 0.4f);
            EXPECT_NEAR(GapTo(c, step), k_skin, k_skin / 10 + 1e-4f) << "kept away by the skin width";
            EXPECT_EQ(last, Sides | Below);
        }
        // Destroyed objects go at the end of a frame. Without the frame run below, the next case
        // would start with this step still in place.
        Destroy(step.sceneObject());
        Destroy(c.sceneObject());
        rt.Frame(k_dt);
    }
}

TEST_F(Controllers, WalksUpSlopesBelowTheLimitAndIsStoppedAndSlidesOffSlopesAtIt) {
    // 44 and 45 pin the limit down: a slope exactly at it already counts as too steep.
    struct Case {
        float degrees;
        bool walkable;
    } cases[] = {{30, true}, {44, true}, {45, false}, {60, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("slope " + std::to_string(k.degrees));
        auto& ramp = Ramp(k.degrees);
        auto& c = Controller(rt, "Player", {0, k_skin, 0});
        WalkFor(c, {}, 2);
        WalkFor(c, {4, 0, 0}, 60);  // 4 units: 2 of them up the ramp if it can
        const float x = c.transform().position().x;
        if (k.walkable) {
            EXPECT_GT(x, 3.5f);
            // The gentlest ramp sets this bound: at x = 4 its surface is 2 * tan(30 degrees),
            // about 1.15, high.
            EXPECT_GT(FeetHeight(c), 1.0f);
            EXPECT_TRUE(c.isGrounded());
        } else {
            EXPECT_LT(x, 2.0f);
            EXPECT_LT(FeetHeight(c), 0.3f);
        }
        // Set down on the ramp, standing still: walkable slopes hold it, steeper ones slide it down.
        const float a = k.degrees * Mathf::Deg2Rad;
        // The extra 0.5 leaves room for the round bottom, which on a slope rests radius / cos(a) -
        // radius above the surface under its centre: 0.21 at 45 degrees, 0.5 at 60.
        c.transform().SetPosition({4, 2 * Mathf::Tan(a) + 0.5f, 0});
        WalkFor(c, {}, 30);
        const Vector3 settled = c.transform().position();
        WalkFor(c, {}, 30);
        // Downhill is towards -X, so sliding down gives a positive value. The drop onto the ramp
        // falls in the 30 frames before.
        const float slid = settled.x - c.transform().position().x;
        if (k.walkable) EXPECT_NEAR(slid, 0, 0.01f);
        else EXPECT_GT(slid, 0.2f);
        Destroy(ramp.sceneObject());
        Destroy(c.sceneObject());
        rt.Frame(k_dt);
    }
}

TEST_F(Controllers, StopsAtWallsAndSlidesAlongThem) {
    auto& wall = Box(rt, "Wall", {3, 2, 0}, {1, 4, 20});  // near face at x = 2.5
    auto& c = Controller(rt, "Player", {0, k_skin, 0});
    WalkFor(c, {}, 2);
    // It asks for 3 units but has room for 1.92, which is 2.5 less 0.5 and 0.08.
    EXPECT_EQ(WalkFor(c, {6, 0, 0}, 30), Sides | Below);
    EXPECT_NEAR(c.transform().position().x, 2.5f - c.radius - k_skin, 1e-3f);
    // Walking into it at 45 degrees keeps the part along it, and the skin width from it.
    const float z = c.transform().position().z;
    WalkFor(c, {3, 0, 3}, 30);
    EXPECT_NEAR(c.transform().position().z - z, 1.5f, 0.05f);
    EXPECT_NEAR(c.transform().position().x, 2.5f - c.radius - k_skin, 1e-3f);
    EXPECT_NEAR(GapTo(c, wall), k_skin, k_skin / 10 + 1e-4f);
}

TEST_F(Controllers, CeilingStopsARiseWithAboveFlag) {
    Box(rt, "Ceiling", {0, 3.5f, 0}, {4, 1, 4});  // underside at 3
    auto& c = Controller(rt, "Player", {0, k_skin, 0});
    WalkFor(c, {}, 2);
    EXPECT_EQ(c.Move({0, 2, 0}), Above);
    // The top starts at 2.08, so of the 2 units asked for only 0.84 can be covered.
    EXPECT_NEAR(c.transform().position().y + c.height, 3 - k_skin, 0.01f);
    EXPECT_EQ(c.Move({1, 0.5f, 0}), Above) << "still pressing up, while moving sideways";
    EXPECT_NEAR(c.transform().position().x, 1, 1e-4f);
}

TEST_F(Controllers, FastFallsDoNotPassThroughThinGround) {
    struct Case {
        float speed;
        float thickness;
    } cases[] = {{50, 0.1f}, {50, 0.02f}, {200, 0.1f}, {1000, 0.05f}};
    for (const Case& k : cases) {
        SCOPED_TRACE("speed " + std::to_string(k.speed) + " thickness " + std::to_string(k.thickness));
        auto& floor = Box(rt, "Thin", {0, 10 - k.thickness / 2, 0}, {4, k.thickness, 4});  // top at 10
        auto& c = Controller(rt, "Player", {0.3f, 40, 0.2f});
        bool landed = false;
        // No frame runs inside this loop, so Move itself has to find the floor just created. At
        // speed 1000 one move covers 16.7 units: the second would go from 23.3 to 6.7, with
        // neither end near the floor.
        for (int i = 0; i < 200 && !landed; ++i) {
            landed = (c.Move({0, -k.speed * k_dt, 0}) & Below) != 0;
            ASSERT_GE(FeetHeight(c), 10.0f) << "frame " << i;
        }
        EXPECT_TRUE(landed);
        EXPECT_NEAR(FeetHeight(c), 10 + k_skin, 0.01f);
        Destroy(floor.sceneObject());
        Destroy(c.sceneObject());
        rt.Frame(k_dt);
    }
}

TEST_F(Controllers, RidesAParentPlatformThatMoves) {
    auto& platform = Box(rt, "Platform", {0, 2, 0}, {4, 0.5f, 4});  // top at 2.25
    auto& c = Controller(rt, "Player", {0, 2.25f + k_skin, 0});
    c.transform().SetParent(&platform.transform());
    WalkFor(c, {}, 2);
    const Vector3 local = c.transform().localPosition();
    for (int i = 0; i < 90; ++i) {
        const float t = static_cast<float>(i) * k_dt;
        platform.transform().SetPosition({3 * Mathf::Sin(t * 2), 2 + t, 0});  // sideways and rising
        WalkFor(c, {}, 1);
        ASSERT_TRUE(c.isGrounded()) << "frame " << i;
    }
    // Box sets the collider's size and leaves the transform's scale alone, so local distances
    // equal world distances.
    EXPECT_NEAR(Vector3::Distance(c.transform().localPosition(), local), 0, 0.01f);
    EXPECT_NEAR(FeetHeight(c), platform.transform().position().y + 0.25f + k_skin, 0.01f);
}

TEST_F(Controllers, PushesNothingAndDoesNothingWhileDisabled) {
    auto& crate = rt.CreateObject("Crate");
    crate.transform().SetPosition({3, 0.5f, 0});
    crate.AddComponent<BoxCollider>();
    auto& body = crate.AddComponent<Rigidbody>();
    auto& c = Controller(rt, "Player", {0, k_skin, 0});
    WalkFor(c, {}, 30);  // the crate settles too
    const Vector3 before = crate.transform().position();
    EXPECT_EQ(WalkFor(c, {5, 0, 0}, 30), Sides | Below);
    EXPECT_NEAR(c.transform().position().x, 2.5f - c.radius - k_skin, 0.03f);
    EXPECT_NEAR(Vector3::Distance(crate.transform().position(), before), 0, 0.01f);
    EXPECT_NEAR(body.velocity().magnitude(), 0, 0.05f);

    const Vector3 at = c.transform().position();
    c.SetEnabled(false);
    EXPECT_EQ(c.Move({-1, 0, 0}), None);
    EXPECT_EQ(c.transform().position(), at);
    c.SetEnabled(true);
    EXPECT_EQ(c.Move({0.0005f, 0, 0}), None) << "shorter than minMoveDistance";
    EXPECT_EQ(c.transform().position(), at);
}

TEST_F(Controllers, IsPushedOutOfWhatItWasSunkIntoBeforeItMoves) {
    auto& block = Box(rt, "Block", {0, 0.5f, 1}, {4, 1, 1});  // its near face at z = 0.5
    auto& c = Controller(rt, "Player", {0, k_skin, 0.2f});    // the capsule reaches z = 0.7
    // The capsule starts 0.2 inside the block and asks to go 0.2 further, yet must end at z =
    // -0.08, behind its start.
    c.Move({0, 0, 0.2f});
    EXPECT_LE(c.transform().position().z, 0.5f - c.radius) << "out first, then blocked like any wall";
    EXPECT_NEAR(c.transform().position().z, 0.5f - c.radius - k_skin, 0.02f);
    EXPECT_GT(GapTo(c, block), 0);
    c.Move({0, 0, -0.5f});
    EXPECT_NEAR(c.transform().position().z, 0.5f - c.radius - k_skin - 0.5f, 0.02f) << "and free to leave";
}

// A capsule whose top was left inside a low slab (it stood up under it): walking on must never take it
// deeper into the slab, nor through it to the other side.
TEST_F(Controllers, NeverWalksOnInsideASlabItOverlaps) {
    auto& slab = Box(rt, "Slab", {0, 2.55f, 4}, {4, 2, 4});  // underside at 1.55, from z = 2 to z = 6
    auto& c = Controller(rt, "Player", {0, k_skin, 2.6f});    // height 2: its top 0.37 into the slab
    const Vector3 start = c.transform().position();
    // 90 frames at speed 4 ask for 6 units, which would bring it out beyond the slab's far side.
    // Pushing it down instead fails too, with only 0.08 free above the ground.
    WalkFor(c, {0, 0, 4}, 90);
    EXPECT_LT(Vector3::Distance(c.transform().position(), start), 0.01f) << "held by the slab and the ground";
    EXPECT_GE(FeetHeight(c), 0) << "not pushed into the ground either";
    WalkFor(c, {0, 0, -4}, 90);
    EXPECT_LT(Vector3::Distance(c.transform().position(), start), 0.01f);
    slab.transform().SetPosition({0, 3.5f, 4});  // raised: the underside at 2.5, clear of the capsule's top
    WalkFor(c, {0, 0, 4}, 30);
    EXPECT_GT(c.transform().position().z, start.z + 1) << "free again";
}

}  // namespace
