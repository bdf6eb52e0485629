/*
 * Checks the static Physics queries (ray, sphere and capsule casts, overlaps, penetration) and the
 * bounds and closest points of colliders against hand-computed geometry. Each test places
 * colliders in the fixture's Runtime, then queries through Physics, which takes no handle to that
 * Runtime. A table of cast kinds lets one set of expectations run for a ray, a sphere and a
 * capsule, corrected by the shape's radius. Most queries run without a frame in between, so they
 * also check that a change to a collider shows up before the next step. The global trigger setting
 * is state shared between tests and is put back after each one.
 */
#include "PhysicsTestSupport.h"

#include <functional>

namespace {

using namespace physics_test;

// The absolute tolerance for distances, points and directions. Expected values are worked out from
// box faces, so it only has to absorb the solver's rounding and contact slop.
constexpr float k_eps = 2e-3f;

// Each kind of cast, downward from `origin`, so one table can run all three.
struct CastKind {
    // Goes into SCOPED_TRACE, so a failure inside the shared loop tells which cast it came from.
    const char* name;
    // Expected distances are written for the ray and reduced by this: with a surface 4.5 below the
    // origin the ray travels 4.5, the sphere and the capsule 4.25.
    float radius;  // the distance from the cast's lowest point to the origin
    // A common signature over three different calls. The reach is fixed at 100 inside each lambda,
    // far more than any scene here needs.
    std::function<bool(Vector3 origin, RaycastHit&, uint32_t mask, QueryTriggerInteraction)> cast;
};

// The radius in each row has to match the one its lambda passes to the query, because the tests
// subtract the former from distances measured with the latter.
std::vector<CastKind> Casts() {
    return {
        {"ray", 0.0f,
         [](Vector3 o, RaycastHit& h, uint32_t m, QueryTriggerInteraction q) {
             return Physics::Raycast(o, Vector3::down(), h, 100, m, q);
         }},
        {"sphere", 0.25f,
         [](Vector3 o, RaycastHit& h, uint32_t m, QueryTriggerInteraction q) {
             return Physics::SphereCast(o, 0.25f, Vector3::down(), h, 100, m, q);
         }},
        {"capsule", 0.25f,
         [](Vector3 o, RaycastHit& h, uint32_t m, QueryTriggerInteraction q) {
             // The second end is higher and off to the side, so the capsule is tilted. Its lowest
             // point is still 0.25 under `o`, which is why it shares the sphere's expected
             // distance on level surfaces.
             return Physics::CapsuleCast(o, o + Vector3{0.5f, 1, 0}, 0.25f, Vector3::down(), h, 100, m, q);
         }},
    };
}

// Leaves the choice to Physics::queriesHitTriggers, for tests that are not about triggers.
constexpr auto k_global = QueryTriggerInteraction::UseGlobal;

// GoogleTest builds a new fixture for each test, so each starts with its own Runtime and none of
// the colliders of the one before.
class PhysicsQueries : public ::testing::Test {
protected:
    // The flag is static and outlives the Runtime. Without this, the value left by the last row of
    // the trigger table would carry over into later tests.
    void TearDown() override { Physics::queriesHitTriggers = true; }
    Runtime rt;
};

TEST_F(PhysicsQueries, CastsReportTheNearestHitWithPointNormalAndDistance) {
    auto& ground = Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    // Covers z from 2 to 4 with its top at 2.25. The casts at z = 0 must miss it although it is
    // higher than the ground, and those at z = 3 must stop on it.
    auto& ledge = Box(rt, "Ledge", {0, 2, 3}, {2, 0.5f, 2});  // off to the side, nearer the origin in height
    for (const CastKind& k : Casts()) {
        SCOPED_TRACE(k.name);
        RaycastHit hit;
        ASSERT_TRUE(k.cast({0, 5, 0}, hit, Layers::DefaultRaycastLayers, k_global));
        EXPECT_EQ(hit.collider, &ground);
        // The ground is 1 thick around y = 0, so its top is at 0.5 and a ray from 5 travels 4.5.
        EXPECT_NEAR(hit.distance, 4.5f - k.radius, k_eps);
        // The point lies on the surface that was hit, not at the centre of the cast shape, so it
        // needs no correction by the radius.
        EXPECT_NEAR(hit.point.y, 0.5f, k_eps);
        EXPECT_NEAR(hit.normal.y, 1.0f, k_eps);
        EXPECT_EQ(hit.transform(), &ground.transform());

        ASSERT_TRUE(k.cast({0, 5, 3}, hit, Layers::DefaultRaycastLayers, k_global));
        EXPECT_EQ(hit.collider, &ledge);
        // The ledge's top is 2 + 0.25 = 2.25, so the ray travels 2.75 and the two round shapes
        // 2.5.
        EXPECT_NEAR(hit.distance, 5.0f - 2.25f - k.radius, k_eps);
    }
}

// Three kinds of collider surround the origin: a plain box, a collider under a Rigidbody, and a
// character controller. A cast has to pass through them all and report the ground below.
TEST_F(PhysicsQueries, CastsSkipCollidersTheyStartIn) {
    auto& ground = Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    Box(rt, "Around", {0, 3, 0}, {2, 2, 2});              // the origin is inside it
    auto& body = rt.CreateObject("Body");                  // a body's compound child around the origin too
    body.transform().SetPosition({0, 3, 0});
    body.AddComponent<SphereCollider>().radius = 1.5f;
    body.AddComponent<Rigidbody>().isKinematic = true;
    auto& own = Controller(rt, "Self", {0, 2.5f, 0});      // a character's own capsule
    for (const CastKind& k : Casts()) {
        SCOPED_TRACE(k.name);
        RaycastHit hit;
        ASSERT_TRUE(k.cast({0, 3, 0}, hit, Layers::DefaultRaycastLayers, k_global));
        EXPECT_EQ(hit.collider, &ground);
    }
    // The controller's own casts from its capsule: it never sees itself, nor what it started in.
    const Vector3 bottom = own.transform().position() + Vector3{0, own.radius, 0};
    const Vector3 top = own.transform().position() + Vector3{0, own.height - own.radius, 0};
    RaycastHit hit;
    ASSERT_TRUE(Physics::CapsuleCast(bottom, top, own.radius, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, &ground);
    // The feet are at 2.5 and the ground's top is at 0.5. The radius cancels out: the lower cap's
    // centre is raised by it and its lowest point is down again by the same amount.
    EXPECT_NEAR(hit.distance, 2.0f, k_eps);
}

TEST_F(PhysicsQueries, CastsStartingAgainstASurfaceStopOnIt) {
    auto& ground = Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0.75f, 0}, 0.25f, Vector3::down(), hit, 2));
    EXPECT_EQ(hit.collider, &ground);
    EXPECT_NEAR(hit.distance, 0, k_eps);
}

TEST_F(PhysicsQueries, LayerMasksSelectLayersAndDefaultCastsLeaveOutIgnoreRaycast) {
    auto& ground = Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    auto& near = Box(rt, "Near", {0, 2, 0}, {2, 0.5f, 2});
    // One layer for the upper box, one mask for the cast, and whether the two meet. The ground
    // stays on layer 0 throughout, so bit 0 of the mask tells what a cast that misses the upper
    // box finds.
    struct Case {
        int layer;
        uint32_t mask;
        bool hitsNear;
    } cases[] = {
        {Layers::Default, Layers::DefaultRaycastLayers, true},
        {Layers::IgnoreRaycast, Layers::DefaultRaycastLayers, false},
        {Layers::IgnoreRaycast, Layers::AllLayers, true},
        {8, 1u << 8, true},
        {8, ~(1u << 8), false},
        {Layers::Default, 1u << 8, false},  // and the ground on layer 0 is left out as well
    };
    for (const Case& c : cases) {
        // No frame runs between this and the casts, so the new layer has to count at once.
        near.sceneObject().SetLayer(c.layer);
        for (const CastKind& k : Casts()) {
            SCOPED_TRACE(std::string(k.name) + " layer " + std::to_string(c.layer) + " mask " + std::to_string(c.mask));
            RaycastHit hit;
            const bool any = k.cast({0, 5, 0}, hit, c.mask, k_global);
            if (c.hitsNear) {
                ASSERT_TRUE(any);
                EXPECT_EQ(hit.collider, &near);
            } else if (c.mask & 1u) {
                // The upper box is filtered out but layer 0 is in the mask, so the cast goes
                // through to the ground. With ~(1u << 8), for example, only the box on layer 8 is
                // left out.
                ASSERT_TRUE(any);
                EXPECT_EQ(hit.collider, &ground);
            } else {
                // The mask holds neither layer, as in the last row, so a filtered collider must
                // not be reported for want of a better one.
                EXPECT_FALSE(any);
            }
        }
    }
}

TEST_F(PhysicsQueries, TriggerInteractionFlagAndGlobalSettingDecideWhetherTriggersAreHit) {
    auto& ground = Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    // The last argument makes it a trigger. It spans y from 1.5 to 2.5, above the ground, so a
    // cast that accepts triggers meets it first.
    auto& zone = Box(rt, "Zone", {0, 2, 0}, {4, 1, 4}, true);
    // The first two rows show UseGlobal following the setting. The other two set the global value
    // against the flag, to show that Collide and Ignore override it.
    struct Case {
        QueryTriggerInteraction q;
        bool global;
        bool hitsTrigger;
    } cases[] = {
        {QueryTriggerInteraction::UseGlobal, true, true},   {QueryTriggerInteraction::UseGlobal, false, false},
        {QueryTriggerInteraction::Collide, false, true},    {QueryTriggerInteraction::Ignore, true, false},
    };
    Collider* found[4];
    for (const Case& c : cases) {
        Physics::queriesHitTriggers = c.global;
        for (const CastKind& k : Casts()) {
            SCOPED_TRACE(std::string(k.name) + " flag " + std::to_string(static_cast<int>(c.q)) + " global " +
                         std::to_string(c.global));
            RaycastHit hit;
            ASSERT_TRUE(k.cast({0, 5, 0}, hit, Layers::DefaultRaycastLayers, c.q));
            EXPECT_EQ(hit.collider, c.hitsTrigger ? static_cast<Collider*>(&zone) : &ground);
        }
        // The sphere covers y from 1.5 to 2.5 and stays clear of the ground's top at 0.5, so the
        // zone is the one collider it can count.
        const int n = Physics::OverlapSphereNonAlloc({0, 2, 0}, 0.5f, found, 4, Layers::AllLayers, c.q);
        EXPECT_EQ(n, c.hitsTrigger ? 1 : 0);
    }
}

TEST_F(PhysicsQueries, OverlapsReportEveryColliderTheyTouchUpToTheBuffer) {
    // Five crates 0.8 wide at x = -2 to 2, one unit apart. Crate i sits at x = i - 2, so crates[2]
    // is the one at the origin.
    std::vector<Collider*> crates;
    for (int i = 0; i < 5; ++i)
        crates.push_back(&Box(rt, "Crate", {static_cast<float>(i) - 2.0f, 0, 0}, {0.8f, 0.8f, 0.8f}));
    Box(rt, "Far", {0, 0, 5}, {1, 1, 1});
    // It stands 0.85 off in z, beyond the query capsule's radius of 0.5, so it is touched only
    // thanks to its own radius.
    auto& self = Controller(rt, "Self", {0, -1, 0.85f});  // the caller's own capsule counts too
    Collider* big[10] = {};
    const int all = Physics::OverlapCapsuleNonAlloc({-2, 0, 0}, {2, 0, 0}, 0.5f, big, 10);
    // Five crates and the controller; the far box begins at z = 4.5 and is out of reach. ASSERT is
    // used because the searches below depend on this count.
    ASSERT_EQ(all, 6);
    // Membership is checked rather than position, as the order of the results is not part of what
    // is tested.
    for (Collider* c : crates) EXPECT_NE(std::find(big, big + all, c), big + all);
    EXPECT_NE(std::find(big, big + all, &self), big + all);

    Collider* small[3] = {};
    // The same capsule touches six colliders, but the result is the number written to the buffer,
    // not the number touched.
    EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({-2, 0, 0}, {2, 0, 0}, 0.5f, small, 3), 3);
    for (Collider* c : small) EXPECT_NE(c, nullptr);
    // The sphere lies wholly inside the middle crate, whose faces are at -0.4 and 0.4. An overlap
    // counts containment as well as crossing a face, unlike a cast that starts inside.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.3f, big, 10), 1);
    EXPECT_EQ(big[0], crates[2]);
    // A capacity of zero is allowed and gives zero, even though a crate is there.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 0.3f, big, 0), 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 2.5f}, 0.3f, big, 10), 0);
    // Crates 0 and 1 are 0.2 apart (faces at 0.4 and 0.6): a sphere in the gap touches one side or both.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.39f, 0, 0}, 0.2f, big, 10), 1);
    // From 0.39 to 0.61, just past both faces. The call above reaches only 0.39 + 0.2 = 0.59, and
    // the one below stays within 0.41 to 0.59.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.5f, 0, 0}, 0.11f, big, 10), 2);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0.5f, 0, 0}, 0.09f, big, 10), 0);
}

TEST_F(PhysicsQueries, PenetrationGivesTheWayOutAndItsDepth) {
    auto& ground = Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    auto& wall = Box(rt, "Wall", {3, 1, 0}, {1, 4, 4});
    // Where this object stands does not matter: the table passes the pose to test it at. The same
    // goes for the two capsules while they are the first collider.
    auto& crate = Box(rt, "Crate", {0, 5, 0}, {1, 1, 1});
    auto& pill = rt.CreateObject("Pill").AddComponent<CapsuleCollider>();  // radius 0.5, height 2, along Y
    auto& lying = rt.CreateObject("Lying").AddComponent<CapsuleCollider>();
    // Axis 0 is X. The capsule then lies flat, and turning it about Y keeps its lowest line at the
    // same height.
    lying.direction = 0;
    // `a` is tested at the pose given in the row, `b` where its object is. The direction and
    // distance are the shortest move that takes `a` out of `b`. The crate at 0.8, for example, has
    // its underside at 0.3, which is 0.2 below the ground's top, so it must go up by 0.2.
    struct Case {
        const char* name;
        Collider* a;
        Vector3 position;
        Quaternion rotation;
        Collider* b;
        bool overlaps;
        Vector3 direction;
        float distance;
    } cases[] = {
        {"box sunk into the ground", &crate, {0, 0.8f, 0}, {}, &ground, true, {0, 1, 0}, 0.2f},
        {"box turned 90 degrees", &crate, {0, 0.8f, 0}, Quaternion::Euler(0, 90, 0), &ground, true, {0, 1, 0}, 0.2f},
        {"box above the ground", &crate, {0, 1.2f, 0}, {}, &ground, false, {}, 0},
        {"capsule sunk into the ground", &pill, {0, 1.3f, 0}, {}, &ground, true, {0, 1, 0}, 0.2f},
        {"capsule in a wall", &pill, {2.2f, 2, 0}, {}, &wall, true, {-1, 0, 0}, 0.2f},
        {"capsule lying on the ground, turned", &lying, {0, 0.9f, 0}, Quaternion::Euler(0, 45, 0), &ground, true,
         {0, 1, 0}, 0.1f},
        {"ground out of a capsule: the other way", &ground, {0, 0, 0}, {}, &pill, true, {0, -1, 0}, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ground case moves the capsule instead: b stays where its object is.
        if (c.b == &pill) pill.transform().SetPosition({0, 1.3f, 0});
        Vector3 dir;
        // A value that no row expects. The row without an overlap wants 0, so the call has to
        // write its outputs even when it returns false.
        float depth = -1;
        EXPECT_EQ(Physics::ComputePenetration(*c.a, c.position, c.rotation, *c.b, c.b->transform().position(),
                                              c.b->transform().rotation(), dir, depth),
                  c.overlaps);
        EXPECT_NEAR(depth, c.distance, k_eps);
        // Compares the whole vector, so it checks both the sign and the unit length, and a zero
        // vector where nothing overlaps.
        EXPECT_NEAR(Vector3::Distance(dir, c.direction), 0, k_eps);
    }
}

TEST_F(PhysicsQueries, QueriesSeeCollidersMovedOrEditedSinceTheLastStep) {
    auto& carrier = rt.CreateObject("Carrier");
    auto& box = Box(rt, "Box", {0, 0, 0}, {1, 1, 1});
    // Both objects are still at the origin here, so the box has no offset from its parent and its
    // centre follows the carrier's position.
    box.transform().SetParent(&carrier.transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, k_eps);

    carrier.transform().SetPosition({0, 1, 0});  // carried by its parent, no step in between
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    // The box's centre is now at 1 and its top at 1.5, so the ray from 5 travels 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, k_eps);

    box.size = {1, 3, 1};  // a field written directly, before the collider's first step: at once
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    // A height of 3 around y = 1 puts the top at 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, k_eps);
    rt.Frame(0.02f);
    box.size = {1, 1, 1};  // after it: at the next step
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    // Still the old shape, with its top at 2.5. A plain field gives no notice of a write, and once
    // the collider has been through a step the change is picked up by the next one.
    EXPECT_NEAR(hit.distance, 2.5f, k_eps);
    rt.Frame(0.02f);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_NEAR(hit.distance, 3.5f, k_eps);
    box.SetTrigger(true);  // at once, and queries that skip triggers go through it
    // This would hit the box if the trigger state waited for a step, as nothing else is in the
    // ray's way.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, 10, Layers::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore));
    box.SetTrigger(false);
    box.size = {1, 3, 1};
    // Takes over the size of 3 before the scale is changed, so that the next check measures the
    // scale alone.
    rt.Frame(0.02f);

    carrier.transform().SetLocalScale({1, 2, 1});  // scale applies to the shape
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    // The parent's scale doubles the height from 3 to 6. The centre stays at 1, so the top is at 4
    // and the ray travels 1.
    EXPECT_NEAR(hit.distance, 1.0f, k_eps);
    EXPECT_NEAR(box.bounds().size().y, 6.0f, k_eps);

    box.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    box.SetEnabled(true);
    // Switches off the parent, not the box: the collider itself is enabled again, but it must
    // leave the queries along with its inactive ancestor.
    carrier.SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
}

TEST_F(PhysicsQueries, BoundsAndClosestPointFollowPoseScaleAndCentre) {
    auto& box = Box(rt, "Box", {1, 2, 3}, {2, 1, 1});
    box.center = {0, 0.5f, 0};
    box.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Bounds b = box.bounds();
    // The centre offset is along Y, so the turn about Y leaves it alone and it simply adds 0.5 to
    // the height.
    EXPECT_NEAR(Vector3::Distance(b.center, {1, 2.5f, 3}), 0, k_eps);
    // The turn by 90 degrees swaps the extents along X and Z, from (2, 1, 1) to (1, 1, 2).
    EXPECT_NEAR(Vector3::Distance(b.size(), {1, 1, 2}), 0, k_eps);
    // The box reaches from z = 2 to z = 4 once turned, so a point straight out at z = 10 comes
    // back to the face at 4.
    EXPECT_NEAR(Vector3::Distance(box.ClosestPoint({1, 2.5f, 10}), {1, 2.5f, 4}), 0, k_eps);
    EXPECT_NEAR(Vector3::Distance(box.ClosestPoint({1.2f, 2.5f, 3.5f}), {1.2f, 2.5f, 3.5f}), 0, k_eps);  // inside

    auto& ball = rt.CreateObject("Ball").AddComponent<SphereCollider>();
    ball.transform().SetLocalScale({1, 3, 2});
    b = ball.bounds();
    EXPECT_NEAR(b.size().x, 3.0f, k_eps);  // the largest axis scales the radius
    // The radius is 0.5 times the largest scale, 3, so 1.5, even along X where the scale is 1. The
    // ball stays round and does not become an ellipsoid.
    EXPECT_NEAR(Vector3::Distance(ball.ClosestPoint({5, 0, 0}), {1.5f, 0, 0}), 0, k_eps);

    auto& pill = rt.CreateObject("Pill").AddComponent<CapsuleCollider>();
    pill.direction = 2;
    pill.transform().SetPosition({0, 0, 10});
    b = pill.bounds();
    // Axis 2 is Z, so the capsule's height of 2 shows up there, and its diameter of 1 in the other
    // two.
    EXPECT_NEAR(Vector3::Distance(b.size(), {1, 1, 2}), 0, k_eps);
}

TEST_F(PhysicsQueries, MeshCollidersAreHitByRaysFromTheFrontOnly) {
    auto& floor = rt.CreateObject("Floor").AddComponent<MeshCollider>();
    floor.mesh = "Plane";
    auto& ball = rt.CreateObject("Ball").AddComponent<MeshCollider>();
    ball.mesh = "Sphere";
    ball.transform().SetPosition({3, 2, 0});
    ball.transform().SetLocalScale({2, 2, 2});
    RaycastHit hit;
    // At x = 1 the ray passes beside the ball, which covers x from 2 to 4, and meets the top side
    // of the floor.
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, &floor);
    EXPECT_NEAR(hit.distance, 3.0f, k_eps);
    EXPECT_NEAR(hit.normal.y, 1.0f, k_eps);
    // The same spot from below: the ray meets the back of the floor's triangles and goes through.
    EXPECT_FALSE(Physics::Raycast({1, -3, 1}, Vector3::up(), hit, 10));

    ASSERT_TRUE(Physics::Raycast({-3, 2, 0}, Vector3::right(), hit));
    EXPECT_EQ(hit.collider, &ball);
    // The looser tolerance allows for flat facets, which lie slightly inside the true sphere
    // between their corners.
    EXPECT_NEAR(hit.point.x, 2.0f, 0.02f);  // a tessellated sphere of radius 1
    // From inside the sphere's surface the ray goes out unhindered, and on to the far side of nothing.
    EXPECT_FALSE(Physics::Raycast({3, 2, 0}, Vector3::right(), hit, 10));
    // Casts are two-sided: a sphere rising from under the floor stops on it.
    ASSERT_TRUE(Physics::SphereCast({-3, -2, -3}, 0.5f, Vector3::up(), hit, 10));
    EXPECT_EQ(hit.collider, &floor);
    // The top of the sphere starts at -2 + 0.5 = -1.5, which leaves 1.5 up to the floor at y = 0.
    EXPECT_NEAR(hit.distance, 1.5f, k_eps);
    EXPECT_NEAR(Vector3::Distance(floor.bounds().size(), {10, 0, 10}), 0, k_eps);
}

// Many colliders leaving and joining the world in a scattered order, some sharing an object, others
// destroyed: every one still in it is found where its Transform has gone since.
TEST_F(PhysicsQueries, CollidersLeavingAndJoiningInAnyOrderStillFollowTheirTransforms) {
    constexpr int k_count = 300;
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < k_count; ++i) {
        // Boxes are 1 wide and 2 apart, so each downward ray can meet only its own box and a
        // missing one shows as no hit.
        BoxCollider& b = Box(rt, "Box", {static_cast<float>(2 * i), 0, 0}, {1, 1, 1});
        // A second collider on the same object, so one object leaving takes two colliders out. The
        // sphere just fits inside the box, which leaves the expected height unchanged.
        if (i % 7 == 0) b.sceneObject().AddComponent<SphereCollider>().radius = 0.5f;
        boxes.push_back(&b);
    }
    rt.Frame(0.02f);
    // Casts one ray per box from y = 20 down to -20, which covers both heights used below.
    // `present` tells which boxes should be found, and there is no ground to hit in place of the
    // others. An ASSERT in here ends this lambda, not the test.
    auto expectAt = [&](float height, auto&& present, const char* when) {
        for (int i = 0; i < k_count; ++i) {
            RaycastHit hit;
            const Vector3 from{static_cast<float>(2 * i), 20, 0};
            const bool found = Physics::Raycast(from, Vector3::down(), hit, 40);
            if (!present(i)) {
                EXPECT_FALSE(found) << when << ": box " << i;
                continue;
            }
            ASSERT_TRUE(found) << when << ": box " << i;
            EXPECT_NEAR(hit.point.y, height + 0.5f, k_eps) << when << ": box " << i;
        }
    };
    // Takes out 7 of every 15 boxes (1, 2, 4, 7, 10, 12 and 13 of the first 15), so the gaps are
    // irregular. They leave from the last to the first and come back in the opposite order.
    auto off = [](int i) { return i % 3 == 1 || i % 5 == 2; };
    for (int i = k_count - 1; i >= 0; --i)
        if (off(i)) boxes[static_cast<size_t>(i)]->sceneObject().SetActive(false);
    // The inactive boxes are moved as well. No frame comes before the check, so the rays have to
    // find the others at 3 from their Transforms alone.
    for (int i = 0; i < k_count; ++i) boxes[static_cast<size_t>(i)]->transform().SetPosition({static_cast<float>(2 * i), 3, 0});
    expectAt(3, [&](int i) { return !off(i); }, "some switched off");
    rt.Frame(0.02f);

    for (int i = 0; i < k_count; ++i)
        if (off(i)) boxes[static_cast<size_t>(i)]->sceneObject().SetActive(true);
    // Boxes 3, 7, 11 and so on: some of them were switched off before, and some, such as 7, carry
    // the extra sphere.
    auto gone = [](int i) { return i % 4 == 3; };
    for (int i = 0; i < k_count; ++i)
        if (gone(i)) rt.Destroy(&boxes[static_cast<size_t>(i)]->sceneObject());
    rt.Frame(0.02f);
    // Destroyed boxes still have their pointers in the list, so from here on they must be skipped
    // and not dereferenced.
    for (int i = 0; i < k_count; ++i)
        if (!gone(i)) boxes[static_cast<size_t>(i)]->transform().SetPosition({static_cast<float>(2 * i), -4, 0});
    expectAt(-4, [&](int i) { return !gone(i); }, "back on, some destroyed");
    rt.Frame(0.02f);
    // Repeats the check once a step has taken over the moved poses, since the one above ran before
    // it.
    expectAt(-4, [&](int i) { return !gone(i); }, "after a step");
}

TEST_F(PhysicsQueries, QueriesWithoutAnyColliderFindNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    // Asking must stay free of side effects; the world comes into being with the first collider,
    // below.
    EXPECT_EQ(PhysicsWorld::TryGet(), nullptr) << "a query alone makes no world";
    Box(rt, "Ground", {0, 0, 0}, {10, 1, 10});
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::zero(), hit)) << "no direction";
    // The ground's top is 4.5 away, so a reach of 4 ends just above it, while an infinite reach is
    // a valid argument.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, 4)) << "out of reach";
    EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit, Mathf::Infinity));
}

}  // namespace
