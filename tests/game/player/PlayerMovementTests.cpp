// The player's motion with the shipped prefab and default stats on flat ground: jumps, the grace
// jump, the early-release cut, top speeds, the lane, the stomp's fall and the ground hooks.

#include "PlayerTestSupport.h"

#include "game/player/states/FallPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/StompPlayerState.h"
#include "game/player/states/WalkPlayerState.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace player_test;

namespace {

using Movement = PlayerScene;

// Measures the player's motion by setting input or position, stepping a known number of frames and
// comparing heights, speeds, states and events with values worked out from the stats. Cases in a
// loop load the level again, so no speed or jump count carries over. FramesUntil steps until its
// condition holds, and several conditions also record the highest point on the way. The lane and
// ground-hook checks call the player's methods directly and look at the position before any frame
// runs.
TEST_F(Movement, JumpReachesTheHeightOfItsSpeedUnderRisingGravity) {
    Load("flat");
    const float ground = Bottom();
    int jumps = 0;
    player->playerEvents.OnJump.AddListener([&] { ++jumps; });
    // Held until landing, because letting go during the rise would cut the jump and lower the
    // peak.
    Button(k_jump, true);
    Frames(1);
    EXPECT_TRUE(In<FallPlayerState>());
    EXPECT_EQ(player->jumpCounter(), 1);
    float peak = ground;
    ASSERT_TRUE(FramesUntil([&] {
        peak = std::max(peak, Bottom());
        // The speed condition keeps the take-off itself, when the player may still count as
        // grounded, from passing for the landing.
        return player->isGrounded() && player->velocity.y <= 0;
    }));
    Button(k_jump, false);
    // v²/2g with the rising gravity (38): 3.8 units, less a frame's worth of the discrete rise.
    EXPECT_NEAR(peak - ground, 17.f * 17.f / (2 * 38.f), 0.25f);
    EXPECT_EQ(jumps, 1);
    Frames(2);
    EXPECT_TRUE(In<IdlePlayerState>()) << State();
    EXPECT_EQ(player->jumpCounter(), 0) << "landing resets the counter";
}

TEST_F(Movement, AirJumpsUpToMultiJumps) {
    // The count includes the jump from the ground: 1 allows no air jump, 3 allows two.
    for (int multiJumps : {1, 2, 3}) {
        SCOPED_TRACE(multiJumps);
        Load("flat");
        stats().multiJumps = multiJumps;
        int jumps = 0;
        player->playerEvents.OnJump.AddListener([&] { ++jumps; });
        // Five presses while rising: every one beyond the allowance is refused.
        for (int press = 0; press < 5; ++press) {
            Tap(k_jump);
            Frames(4);
        }
        EXPECT_EQ(jumps, multiJumps);
        EXPECT_EQ(player->jumpCounter(), multiJumps);
    }
}

TEST_F(Movement, GraceJumpOnlyWithinItsWindowAfterLeavingTheGround) {
    struct Case {
        int framesAfterLeaving;  // at 60 fps; the window is 0.15 s
        int multiJumps;
        bool jumps;
    };
    // 8 frames are 0.133 s, inside the window; 10 are 0.167 s, outside. The last case shows that a
    // spare air jump does not help a player who has not made a first jump.
    for (const Case c : {Case{8, 1, true}, Case{10, 1, false}, Case{10, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.framesAfterLeaving << " frames, multiJumps " << c.multiJumps);
        Load("flat");
        stats().multiJumps = c.multiJumps;
        // Lifting the player off the ground leaves it airborne with the jump counter at 0, which
        // only the grace jump can use.
        player->transform().SetPosition({0, 4, 0});
        Frames(1);
        ASSERT_FALSE(player->isGrounded());
        const float left = player->lastGroundTime();
        // One frame fewer, because the frame that reads the press is the last of the count.
        Frames(c.framesAfterLeaving - 1);
        Button(k_jump, true);
        Frames(1);
        EXPECT_NEAR(engine::Time::time() - left, c.framesAfterLeaving * k_dt, 1e-4);
        EXPECT_EQ(player->jumpCounter(), c.jumps ? 1 : 0);
        // A jump starts near 17 upwards, and without one the player is falling, so 10 separates
        // the two cases clearly.
        EXPECT_EQ(player->velocity.y > 10, c.jumps) << player->velocity.y;
    }
}

TEST_F(Movement, WalkingOffAnEdgeFallsWithTheGraceJumpStillLeft) {
    Load("edge");
    Stick(0.5f);
    ASSERT_TRUE(FramesUntil([&] { return !player->isGrounded(); }));
    EXPECT_GT(player->transform().position().z, 0) << "past the edge at z 0";
    Frames(1);
    EXPECT_TRUE(In<FallPlayerState>()) << State();
    // The player has now been off the ground for about 5 frames, 0.08 s, so the press below still
    // falls within 0.15 s.
    Frames(3);
    EXPECT_LT(player->velocity.y, 0);
    Button(k_jump, true);
    Frames(1);
    EXPECT_EQ(player->jumpCounter(), 1);
    // The jump speed replaces the fall speed; were it added, the result would be lower.
    EXPECT_GT(player->velocity.y, 15);
}

TEST_F(Movement, ReleasingJumpEarlyCutsTheRise) {
    struct Case {
        int heldFrames;
        bool cut;
    };
    float cutPeak = 0, fullPeak = 0;
    // Gravity takes 38 / 60 = 0.63 per frame: after 3 frames about 15 of the 17 is left, above the
    // cut at 10, and after 25 frames only about 1.
    for (const Case c : {Case{3, true}, Case{25, false}}) {
        SCOPED_TRACE(c.heldFrames);
        Load("flat");
        const float ground = Bottom();
        Button(k_jump, true);
        Frames(c.heldFrames);
        const float before = player->velocity.y;
        Button(k_jump, false);
        Frames(1);
        if (c.cut) {
            EXPECT_GT(before, 10);
            EXPECT_FLOAT_EQ(player->velocity.y, 10) << "cut to minJumpHeight";
        } else {
            EXPECT_LT(before, 10);
            EXPECT_LT(player->velocity.y, before) << "below minJumpHeight the release changes nothing";
        }
        float peak = ground;
        FramesUntil([&] {
            peak = std::max(peak, Bottom());
            return player->isGrounded();
        });
        (c.cut ? cutPeak : fullPeak) = peak - ground;
    }
    // From the cut at 10 the player rises another 100 / 76 = 1.3 on top of roughly 0.8 gained in
    // the held frames, so about 2.1.
    EXPECT_LT(cutPeak, 2.5f);
    EXPECT_GT(fullPeak, 3.4f);
}

TEST_F(Movement, TopSpeedAndRunningFollowTheStick) {
    struct Case {
        float stick;
        float speed;
        bool running;
    };
    // 0.89 and 0.9 lie on either side of the running threshold. Below it the top speed does not
    // scale with the stick, and 0.1 is inside the dead zone, so the player stays put.
    for (const Case c : {Case{0.5f, 6, false}, Case{0.89f, 6, false}, Case{0.9f, 7.5f, true}, Case{1, 7.5f, true},
                         Case{-0.9f, 7.5f, true}, Case{0.1f, 0, false}}) {
        SCOPED_TRACE(c.stick);
        Load("flat");
        Stick(c.stick);
        Frames(180);
        EXPECT_NEAR(std::abs(player->velocity.z), c.speed, 1e-3f);
        EXPECT_NEAR(player->velocity.x, 0, 1e-4f);
        if (c.speed > 0) {
            EXPECT_TRUE(In<WalkPlayerState>()) << State();
        }
        // The result is dropped: the call is made so that GetRun answers for the stick as it
        // stands now.
        player->inputs()->GetMovementDirection();
        EXPECT_EQ(player->inputs()->GetRun(), c.running);
        if (c.speed > 0) {
            // Multiplying by the stick's sign turns both directions into one check: at -0.9 a
            // forward z of -1 gives 1.
            EXPECT_GT(player->transform().forward().z * std::copysign(1.f, c.stick), 0.99f) << "faces its motion";
        }
    }
}

TEST_F(Movement, AccelerateHoldsTheLane) {
    struct Case {
        float x, expected;
    };
    // The lane runs from -0.01 to 0.1 and is not symmetric. A position outside goes to the nearer
    // border; one inside, such as 0.05, is left alone.
    for (const Case c : {Case{0.5f, 0.1f}, Case{-0.5f, -0.01f}, Case{0.05f, 0.05f}}) {
        SCOPED_TRACE(c.x);
        Load("flat");
        player->transform().SetPosition({c.x, 1, 0});
        player->Accelerate({0, 0, 1});
        EXPECT_FLOAT_EQ(player->transform().position().x, c.expected) << "in the same call";
    }
    // Walking sideways never leaves the band either.
    Load("flat");
    // 5 units a second is 0.083 per frame, enough to leave the band within two frames if nothing
    // held the player.
    player->velocity = {5, 0, 0};
    Stick(1);
    Frames(60);
    EXPECT_GE(player->transform().position().x, -0.01f);
    EXPECT_LE(player->transform().position().x, 0.1f);
}

TEST_F(Movement, StompFallSpeedsUpAlikeAtAnyFrameRate) {
    for (double dt : {1.0 / 30, 1.0 / 60, 1.0 / 144}) {
        SCOPED_TRACE(dt);
        Load("flat");
        std::vector<const char*> events;
        PlayerEvents& e = player->playerEvents;
        e.OnStompStarted.AddListener([&] { events.push_back("started"); });
        e.OnStompFalling.AddListener([&] { events.push_back("falling"); });
        e.OnStompLanding.AddListener([&] { events.push_back("landing"); });
        e.OnStompEnding.AddListener([&] { events.push_back("ending"); });
        // In the measured 0.2 s the fall covers about 0.5 × 1200 × 0.04 = 24 units, so this height
        // keeps the ground well out of the measurement.
        player->transform().SetPosition({0, 150, 0});
        Frames(3, dt);
        Button(k_stomp, true);
        Frames(1, dt);
        Button(k_stomp, false);
        ASSERT_TRUE(In<StompPlayerState>()) << State();
        const float startedAt = engine::Time::time(), hover = player->position().y;
        ASSERT_TRUE(FramesUntil([&] { return events.size() >= 2; }, 600, dt));
        // The hover can only end on a frame, so it may be off by up to one frame, which is longest
        // at 30 fps.
        EXPECT_NEAR(engine::Time::time() - startedAt, 0.8, dt + 1e-4) << "hovers for stompAirTime";
        EXPECT_EQ(player->position().y, hover) << "in place until the frame after the fall begins";
        const float t0 = engine::Time::time(), v0 = player->velocity.y;
        // Rounded to whole frames: 6, 12 and 29 for the three rates. The slope therefore divides
        // by the time that really passed, not by 0.2.
        Frames(static_cast<int>(std::lround(0.2 / dt)), dt);
        const float slope = (player->velocity.y - v0) / (engine::Time::time() - t0);
        EXPECT_NEAR(slope, -20.f * 60.f, 1.f) << "20 per frame at 60 fps, whatever the frame rate";
        ASSERT_TRUE(FramesUntil([&] { return In<FallPlayerState>(); }, 600, dt));
        EXPECT_NEAR(player->velocity.y, 10, 1e-4f) << "ends with a hop";
        EXPECT_EQ(events, (std::vector<const char*>{"started", "falling", "landing", "ending"}));
    }
}

}  // namespace

namespace {

TEST_F(Movement, GroundHooksSlideDownSlopesAndPushOffHighEdges) {
    Load("flat");
    const float dt = static_cast<float>(k_dt);
    player->transform().SetPosition({0, 6, 0});
    // No frame runs in this test, so physics has to be told about the new position before the
    // hooks move the player.
    engine::Physics::SyncTransforms();
    // A slope rising towards -z: sliding goes +z and down, at slideForce.
    engine::RaycastHit slope;
    // A unit normal whose y is 0.5 means a slope of 60 degrees; its +z part points downhill.
    slope.normal = engine::Vector3{0, 0.5f, 0.8660254f};
    const engine::Vector3 before = player->transform().position();
    player->HandleSlopeLimit(slope);
    const engine::Vector3 slid = player->transform().position() - before;
    EXPECT_NEAR(slid.magnitude(), 10 * dt, 1e-3f);
    EXPECT_GT(slid.z, 0);
    EXPECT_LT(slid.y, 0);
    EXPECT_NEAR(engine::Vector3::Dot(slid, slope.normal), 0, 1e-4f) << "along the slope";

    // An edge under the capsule's +x side: pushed towards -x and down, not normalised.
    engine::RaycastHit edge;
    // The contact point is 0.3 to the side of the player's position and 1 below it; the push
    // depends on that offset.
    edge.point = player->position() + engine::Vector3{0.3f, -1, 0};
    const engine::Vector3 start = player->transform().position();
    player->HandleHighLedge(edge);
    const engine::Vector3 pushed = player->transform().position() - start;
    EXPECT_NEAR(pushed.x, -0.3f * 38 * dt, 1e-3f);
    // The downward factor is the sideways offset squared, 0.3 × 0.3 = 0.09. In one frame that
    // gives 0.057 down against 0.19 across.
    EXPECT_NEAR(pushed.y, -0.09f * 38 * dt, 1e-3f);
    EXPECT_NEAR(pushed.z, 0, 1e-4f);
}

}  // namespace
