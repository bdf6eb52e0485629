// The ledge, pole, wall and water states end to end with the shipped player: grabbing, hanging, shuffling,
// climbing and letting go of ledges; climbing and jumping off poles; sliding down and jumping off walls;
// swimming, diving and jumping out; and standing up under a low ceiling.

#include "../enemy/CourseTestSupport.h"

#include "game/objects/Pole.h"
#include "game/player/states/CrouchPlayerState.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/IdlePlayerState.h"
#include "game/player/states/LedgeClimbingPlayerState.h"
#include "game/player/states/LedgeHangingPlayerState.h"
#include "game/player/states/PoleClimbingPlayerState.h"
#include "game/player/states/SwimPlayerState.h"
#include "game/player/states/WallDragPlayerState.h"

#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace {

using namespace course;
using engine::Vector3;

constexpr int k_ledge = 8, k_wall = 9, k_ledgeNoClimb = 10;

class Climbing : public CourseScene {
protected:
    // A wall whose near face is at z = 3 and whose top is at `top`.
    engine::BoxCollider& Wall(float top, int layer) { return Block("Wall", {0, top / 2 - 1, 7}, {4, top + 2, 8}, layer); }
    // Falls against the wall from above its top until the given state or a landing.
    void FallAlongTheWall(float fromY) {
        player->transform().SetPosition({0, fromY, 2.49f});
        player->velocity = {};
        Stick(1);
    }
    template <class S>
    bool Reaches(int limit = 240) {
        return FramesUntil([&] { return player->states()->IsCurrentOfType<S>(); }, limit);
    }
};

TEST_F(Climbing, ALedgeIsGrabbedHungFromClimbedOrLetGo) {
    struct Case {
        const char* what;
        int layer;
        const char* then;  // "climb", "release", "jump"
        const char* ends;  // the state after it
    };
    const Case cases[] = {
        {"climbable, climbed", k_ledge, "climb", "IdlePlayerState"},
        {"not climbable, pushed forward", k_ledgeNoClimb, "climb", "LedgeHangingPlayerState"},
        {"let go", k_ledge, "release", "FallPlayerState"},
        {"jumped off", k_ledge, "jump", "FallPlayerState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Wall(4.5f, c.layer);
        SpawnPlayer({0, 1.01f, 0});
        Frames(2);
        int grabs = 0, climbs = 0;
        player->playerEvents.OnLedgeGrabbed.AddListener([&] { ++grabs; });
        player->playerEvents.OnLedgeClimbing.AddListener([&] { ++climbs; });
        Stick(0);
        FallAlongTheWall(4.8f);
        Stick(0);
        ASSERT_TRUE(Reaches<LedgeHangingPlayerState>(60));
        EXPECT_EQ(grabs, 1);
        // Glued to the wall: the capsule's front against its face, its top level with the ledge top.
        Frames(10);
        EXPECT_NEAR(player->position().z, 3 - player->radius(), 0.02f);
        EXPECT_NEAR(player->position().y + player->height() / 2, 4.5f, 0.02f);
        EXPECT_EQ(player->velocity.y, 0) << "no gravity while hanging";
        const std::string then = c.then;
        if (then == "climb") {
            Stick(1);
            Frames(2);
            Stick(0);
            Frames(70);
        } else if (then == "release") {
            Tap(engine::GamepadButton::East);  // "ReleaseLedge"
            EXPECT_LT(player->transform().forward().z, -0.99f) << "let go facing away from the wall";
        } else {
            Tap(k_jump);
            EXPECT_GT(player->velocity.y, 0);
        }
        Stick(0);
        Frames(2);
        EXPECT_EQ(State(), c.ends);
        if (std::string(c.ends) == "IdlePlayerState") {
            EXPECT_EQ(climbs, 1);
            EXPECT_NEAR(player->position().y - player->height() / 2, 4.5f, 0.05f) << "standing on the ledge top";
            EXPECT_GT(player->position().z, 3 + player->radius() - 0.05f) << "and on it, past the edge";
            EXPECT_EQ(player->skin->parent(), &player->transform()) << "the skin is back on the player";
        }
    }
}

TEST_F(Climbing, AHangingPlayerFallsWhenTheWallGoesAndCurvedLedgesAreNeverGrabbed) {
    engine::BoxCollider& wall = Wall(4.5f, k_ledge);
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    FallAlongTheWall(4.8f);
    Stick(0);
    ASSERT_TRUE(Reaches<LedgeHangingPlayerState>(60));
    wall.transform().SetPosition({0, 1.25f, 20});  // the ledge moves away
    Frames(1);
    EXPECT_EQ(State(), "FallPlayerState") << "dropped in the frame the wall went";

    SetUp();
    engine::SceneObject& ball = rt.CreateObject("Ball");
    ball.SetLayer(k_ledge);
    ball.transform().SetPosition({0, 3.5f, 3.9f});
    ball.AddComponent<engine::SphereCollider>().radius = 1;
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    player->transform().SetPosition({0, 4.8f, 2.3f});
    EXPECT_FALSE(Reaches<LedgeHangingPlayerState>(60)) << "a sphere is no ledge";
}

TEST_F(Climbing, APoleIsClimbedAtItsSpeedHeldAndJumpedOff) {
    engine::SceneObject* o = Spawn("prefabs/gadgets/Pole.json", {0, 3, 3});
    auto* pole = o->GetComponent<Pole>();
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    // Jumped into from the side: grabbed on the way down, 0.65 from the axis.
    Stick(0.4f);
    Tap(k_jump);
    ASSERT_TRUE(FramesUntil([&] { return player->states()->IsCurrentOfType<PoleClimbingPlayerState>(); }, 90));
    Stick(0);
    Frames(2);
    float distance = 0;
    pole->GetDirectionToPole(player->transform(), distance);
    EXPECT_NEAR(distance, pole->radius() + player->radius(), 0.03f);
    const float grab = distance;
    EXPECT_GT(player->transform().forward().z, 0.99f) << "facing the pole";
    const float y0 = player->transform().position().y;
    Seconds(0.5);
    EXPECT_NEAR(player->transform().position().y, y0, 1e-3f) << "no input: held where it is";
    Stick(1);
    Seconds(0.5);
    EXPECT_NEAR(player->transform().position().y - y0, stats().climbUpSpeed * 0.5f, 0.1f);
    pole->GetDirectionToPole(player->transform(), distance);
    EXPECT_NEAR(distance, grab, 1e-3f) << "kept at the grab distance every step";
    Seconds(3);
    const float top = pole->collider()->bounds().max().y;
    // Held there by the step, then moved on by one frame's climb before the next step holds it again.
    EXPECT_NEAR(player->transform().position().y, top - (player->height() / 2 + player->center().y),
                stats().climbUpSpeed * k_dt + 1e-3f)
        << "stops at the top less the offset";
    Button(k_jump, true);
    Frames(1);
    EXPECT_EQ(State(), "FallPlayerState");
    EXPECT_NEAR(player->velocity.z, -stats().poleJumpDistance, 0.5f) << "away from the pole";
    EXPECT_GT(player->velocity.y, stats().poleJumpHeight - 2);
    Button(k_jump, false);
    // Sliding down to the ground ends the climb.
    SetUp();
    Spawn("prefabs/gadgets/Pole.json", {0, 3, 3});
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    Stick(0.4f);
    Tap(k_jump);
    ASSERT_TRUE(FramesUntil([&] { return player->states()->IsCurrentOfType<PoleClimbingPlayerState>(); }, 90));
    Stick(-1);
    EXPECT_TRUE(FramesUntil([&] { return player->states()->IsCurrentOfType<IdlePlayerState>(); }, 60));
}

TEST_F(Climbing, AWallIsSlidDownSlowlyAndJumpedOffButOnlyAWallLayerAndNotWhileRising) {
    struct Case {
        const char* what;
        int layer;
        bool drags;
    };
    for (const Case c : {Case{"a wall", k_wall, true}, Case{"any other block", 0, false}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        Wall(12, c.layer);
        SpawnPlayer({0, 1.01f, 0});
        Frames(2);
        // Rising against it: never a wall drag.
        player->transform().SetPosition({0, 3, 2.49f});
        player->velocity = {0, 10, 0};
        player->states()->Change<FallPlayerState>();
        Stick(1);
        Frames(10);
        EXPECT_NE(State(), "WallDragPlayerState");
        const bool dragged = FramesUntil([&] { return State() == "WallDragPlayerState"; }, 60);
        EXPECT_EQ(dragged, c.drags);
        if (!dragged) continue;
        Stick(0);
        EXPECT_LT(player->transform().forward().z, -0.99f) << "back to the wall";
        const float v0 = player->velocity.y;
        Seconds(0.5);
        EXPECT_NEAR(player->velocity.y - v0, -stats().wallDragGravity * 0.5f, 0.3f) << "its own light gravity";
        Button(k_jump, true);
        Frames(1);
        EXPECT_EQ(State(), "FallPlayerState");
        EXPECT_NEAR(player->velocity.z, -stats().wallJumpDistance, 0.5f) << "off the wall, along the facing";
        EXPECT_GT(player->velocity.y, stats().wallJumpHeight - 2);
        Button(k_jump, false);
    }
    // Reaching the wall's bottom in the air: through idle into the fall.
    SetUp();
    Block("Short", {0, 6, 7}, {4, 2, 8}, k_wall);
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    player->transform().SetPosition({0, 8, 2.49f});
    player->states()->Change<FallPlayerState>();
    Stick(1);
    ASSERT_TRUE(FramesUntil([&] { return State() == "WallDragPlayerState"; }, 60));
    Stick(0);
    EXPECT_TRUE(FramesUntil([&] { return State() == "FallPlayerState" && !player->isGrounded(); }, 120));
}

TEST_F(Climbing, WaterIsSwumDivedAndJumpedOutOf) {
    engine::SceneObject* pool = Spawn("prefabs/objects/WaterPool.json", {0, 1.5f, 10});  // surface at 3
    (void)pool;
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    float before = 0, after = 0;
    player->states()->events.onExit.AddListener([&](StateType) { before = player->velocity.y; });
    player->states()->events.onEnter.AddListener([&](StateType) { after = player->velocity.y; });
    player->transform().SetPosition({0, 9, 10});
    Frames(2);  // off the ground, falling
    player->velocity = {0, -40, 0};
    ASSERT_TRUE(FramesUntil([&] { return player->states()->IsCurrentOfType<SwimPlayerState>(); }, 30));
    EXPECT_LT(before, -40);
    EXPECT_NEAR(after, before * stats().waterConversion, 1e-3f) << "the plunge loses most of its speed";
    // Buoyant: it comes up and bobs at the surface.
    Seconds(4);
    EXPECT_NEAR(player->position().y, 3, 0.2f);
    EXPECT_TRUE(player->onWater());
    // Holding dive sinks it.
    Button(k_dive, true);
    Seconds(1);
    EXPECT_LT(player->position().y, 2.2f);
    Button(k_dive, false);
    Seconds(3);
    EXPECT_NEAR(player->position().y, 3, 0.2f);
    Stick(1);
    Seconds(0.5);
    EXPECT_GT(player->velocity.z, 1) << "swimming";
    Stick(0);
    // At the surface a jump leaves the water.
    ASSERT_TRUE(FramesUntil([&] { return player->position().y >= 3; }, 120));
    Button(k_jump, true);
    Frames(1);
    EXPECT_EQ(State(), "FallPlayerState");
    EXPECT_NEAR(player->velocity.y, stats().waterJumpHeight, 1);
    Frames(30);
    Button(k_jump, false);
    EXPECT_FALSE(player->onWater()) << "once the point below its middle left the volume";
}

// A slab whose underside is just above the crouched player but below its standing top: it stays crouched
// and never stands up into the slab.
TEST_F(Climbing, StandingUpChecksTheWholeStandingCapsule) {
    struct Case {
        float underside;
        bool stands;
    };
    for (const Case c : {Case{1.55f, false}, Case{1.9f, false}, Case{2.1f, true}}) {
        SCOPED_TRACE(c.underside);
        SetUp();
        engine::BoxCollider& slab = Block("Slab", {0, c.underside + 1, 6}, {4, 2, 6});
        SpawnPlayer({0, 1.01f, 0});
        Frames(2);
        Button(engine::GamepadButton::East, true);  // crouch
        Frames(5);
        player->transform().SetPosition(player->transform().position() + Vector3{0, 0, 6});
        Frames(5);
        ASSERT_EQ(State(), "CrouchPlayerState");
        Button(engine::GamepadButton::East, false);
        Frames(5);
        EXPECT_EQ(State() != "CrouchPlayerState", c.stands);
        if (!c.stands) {
            EXPECT_LT(player->position().y + player->height() / 2, c.underside) << "its top stays under the slab";
        }
        (void)slab;
    }
}

}  // namespace
