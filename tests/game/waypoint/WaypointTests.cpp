// Routes in every mode (a single waypoint included), the pause at each point, and the platforms and
// enemies that follow them; the player riding a moving platform at several frame rates.

#include "../enemy/CourseTestSupport.h"

#include "game/enemy/Enemy.h"
#include "game/waypoint/MovingPlatform.h"
#include "game/waypoint/WaypointManager.h"

#include <vector>

namespace {

using namespace course;
using engine::Transform;
using engine::Vector3;

class Routes : public CourseScene {
protected:
    // Spaces the waypoints one unit apart along z, so three points stand at z = 0, 1 and 2. With
    // points = 0 the loop adds nothing, which is how the empty-route test gets its route. No frame
    // has run when the component is returned, so the tests run one before they read index().
    WaypointManager& Route(int points, WaypointMode mode, float waitTime) {
        engine::SceneObject& o = rt.CreateObject("Route");
        auto& route = o.AddComponent<WaypointManager>();
        route.mode = mode;
        route.waitTime = waitTime;
        for (int i = 0; i < points; ++i)
            route.waypoints.emplace_back(&Point("Waypoint", {0, 0, static_cast<float>(i)}));
        return route;
    }
};

TEST_F(Routes, EveryModeVisitsItsWaypointsInItsOrder) {
    struct Case {
        const char* what;
        int points;
        WaypointMode mode;
        std::vector<int> visits;  // index after each Next() and its pause
    };
    // The three-point ping-pong turns at each end without repeating it (1, 2, 1, 0, 1), while Once
    // stays on its last index however often Next() is called (1, 2, 2, 2).
    const Case cases[] = {
        {"loop", 3, WaypointMode::Loop, {1, 2, 0, 1, 2, 0}},
        {"ping-pong", 3, WaypointMode::PingPong, {1, 2, 1, 0, 1, 2, 1}},
        {"once", 3, WaypointMode::Once, {1, 2, 2, 2}},
        {"loop of one", 1, WaypointMode::Loop, {0, 0, 0}},
        {"ping-pong of one", 1, WaypointMode::PingPong, {0, 0, 0}},
        {"once of one", 1, WaypointMode::Once, {0, 0}},
        {"ping-pong of two", 2, WaypointMode::PingPong, {1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest has already called SetUp() before the body, so the first case runs it twice.
        // It has to bear being repeated with no TearDown() in between.
        SetUp();
        WaypointManager& route = Route(c.points, c.mode, 0);
        Frames(1);
        EXPECT_EQ(route.index(), 0) << "aims at the first waypoint until the first change";
        EXPECT_EQ(route.current(), route.waypoints[0].get());
        std::vector<int> visits;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            route.Next();
            // Next() only starts the change. Even with a wait of 0 the index moves in a later
            // frame, so reading it straight after the call would record the old value.
            Frames(2);
            visits.push_back(route.index());
        }
        EXPECT_EQ(visits, c.visits);
    }
}

TEST_F(Routes, AChangeWaitsItsPauseAndIgnoresCallsDuringIt) {
    WaypointManager& zero = Route(3, WaypointMode::Loop, 0);
    Frames(1);
    zero.Next();
    EXPECT_EQ(zero.index(), 0) << "even a pause of 0 s ends in a later frame";
    EXPECT_TRUE(zero.changing());
    Frames(1);
    EXPECT_EQ(zero.index(), 1);
    EXPECT_FALSE(zero.changing());

    WaypointManager& half = Route(3, WaypointMode::Loop, 0.5f);
    Frames(1);
    half.Next();
    // The pause runs from 0 to 0.5 s, the second call comes at 0.25 s and the index is read at
    // about 0.55 s. Had that call restarted the pause, it would end at 0.75 s and the index would
    // still be 0.
    Seconds(0.25);
    half.Next();  // during the pause: ignored
    EXPECT_EQ(half.index(), 0);
    Seconds(0.3);
    EXPECT_EQ(half.index(), 1) << "one step, not two";
    Frames(2);
    EXPECT_EQ(half.index(), 1);
}

TEST_F(Routes, AnEmptyRouteHasNoCurrentWaypoint) {
    WaypointManager& route = Route(0, WaypointMode::PingPong, 0);
    Frames(1);
    EXPECT_EQ(route.current(), nullptr);
    // An empty route reports -1, not 0, so an index must not be used on the list before current()
    // is known to be non-null.
    EXPECT_EQ(route.index(), -1);
    route.Next();
    Frames(2);
    EXPECT_EQ(route.current(), nullptr);
}

TEST_F(Routes, APatrollingEnemyReachesAWaypointByItsHorizontalDistance) {
    // The waypoint hangs 4 units above the floor: height does not count.
    Transform* far = &Point("Far", {0, 4.6f, 6});
    Transform* home = &Point("Home", {0, 0.6f, 0});
    engine::SceneObject* o = Spawn("prefabs/enemies/Walker.json", {0, 0.61f, 0});
    auto* enemy = o->GetComponent<Enemy>();
    auto* route = o->GetComponent<WaypointManager>();
    route->mode = WaypointMode::Loop;
    // The enemy starts beside home but aims at far, index 0, first. Index 1 therefore means that
    // far was reached, and a return to 0 that home was reached too.
    route->waypoints = {far, home};
    Frames(1);
    // If height counted, the distance could hardly fall below about 4 while the enemy walks on the
    // floor, the index would stay 0 and the 600 frames would run out.
    ASSERT_TRUE(FramesUntil([&] { return route->index() == 1; }, 600));
    const Vector3 p = enemy->position();
    EXPECT_NEAR(p.z, 6 - enemy->stats()->current()->waypointMinDistance, 0.1f) << "turned at 0.5 short of it";
    EXPECT_LT(enemy->lateralVelocity().magnitude(), enemy->stats()->current()->waypointTopSpeed + 1e-3f);
    EXPECT_GT(enemy->transform().forward().z, 0.9f) << "it faced the waypoint";
    ASSERT_TRUE(FramesUntil([&] { return route->index() == 0; }, 900));
    // Coming back from positive z, the enemy turns about 0.5 short of home at z = 0, so it is
    // expected just under 0.6.
    EXPECT_LT(enemy->position().z, 0.6f) << "and came back";
}

// A platform moving 6 units along z with the player standing on it, at 30, 60 and 144 frames per second.
TEST_F(Routes, ThePlayerRidesAMovingPlatformAtEveryFrameRate) {
    for (const double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        SetUp();
        floor->transform().SetPosition({0, -20, 0});  // nothing below but the platform
        // The first waypoint is the very spot where the platform spawns, so the ride is the single
        // leg from a to b.
        Transform* a = &Point("A", {0, -0.25f, 0});
        Transform* b = &Point("B", {0, -0.25f, 6});
        engine::SceneObject* o = Spawn("prefabs/platforms/MovingPlatform.json", {0, -0.25f, 0});
        auto* route = o->GetComponent<WaypointManager>();
        route->waypoints = {a, b};
        route->mode = WaypointMode::Once;
        route->waitTime = 0.5f;
        SpawnPlayer({0, 1.01f, 0});
        const double dt = 1.0 / fps;
        // Landing and parenting need some frames after the spawn, so both are awaited together.
        // The limit counts frames, not time: 200 frames are about 6.7 s at 30 fps but 1.4 s at 144
        // fps.
        ASSERT_TRUE(FramesUntil([&] { return player->isGrounded() && player->transform().parent(); }, 200, dt));
        EXPECT_EQ(player->transform().parent(), &o->transform()) << "parented to the platform it stands on";
        // Arrives: the platform lands exactly on the waypoint, pauses, and stays there (Once).
        ASSERT_TRUE(FramesUntil([&] { return o->transform().position() == b->position(); }, static_cast<int>(4 * fps), dt));
        // One second is twice the wait time, enough for a route that turned round at b to have
        // left it again.
        Seconds(1, dt);
        EXPECT_EQ(o->transform().position(), b->position());
        EXPECT_NEAR(player->transform().position().z, 6, 0.1f) << "carried along";
        EXPECT_TRUE(player->isGrounded());
        EXPECT_EQ(State(), "IdlePlayerState");
    }
}

}  // namespace
