// Lifting fields, buoyancy, movement effectors and enter/exit volumes against hand-computed values.

#include "PlayerGadgetTestSupport.h"

#include "game/objects/Buoyancy.h"
#include "game/objects/EntityVolumeEffector.h"
#include "game/objects/GravityField.h"
#include "game/objects/Volume.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/audio/AudioSource.h"

using namespace engine;
using namespace KESTRELBAY::StrideKit;

namespace {

// Most checks call a component's trigger callback directly with the player's collider, with no
// frame between setting the velocity and reading it, so the sums are exact. A few then run real
// frames to show that physics makes the same calls.
class ForceFields : public gadgets::PlayerGadgetScene {
protected:
    void SetUp() override {
        PlayerGadgetScene::SetUp();
        SpawnPlayer(0);
        // Lets the player settle. The assertion below matters because a lift treats a grounded
        // player differently from an airborne one.
        Frames(3);
        ASSERT_TRUE(player->isGrounded());
        playerCollider = player->GetComponent<Collider>();
    }
    // Builds a box with a component of type T on it. The collider goes on first, so it is there
    // when T starts and turns it into a trigger.
    template <class T>
    T& Field(Vector3 position, Vector3 size) {
        SceneObject& o = rt.CreateObject("field");
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().size = size;
        return o.AddComponent<T>();
    }
    Collider* playerCollider = nullptr;
};

TEST_F(ForceFields, ALiftStopsAGroundedPlayersFallAndPushesAlongItsOwnUp) {
    // Far off to the side, so the player never touches it and only the direct calls push.
    auto& field = Field<GravityField>({50, 0, 0}, {2, 2, 2});
    Frames(1);
    EXPECT_TRUE(field.GetComponent<Collider>()->isTrigger) << "made a trigger at start";
    const float dt = Time::deltaTime();

    player->velocity = {1, -15, 2};
    field.OnTriggerStay(*playerCollider);
    // At 60 frames per second 75 * dt is 1.25: the -15 is dropped and 1.25 remains. Had the fall
    // been kept, the result would be -13.75.
    EXPECT_FLOAT_EQ(player->velocity.y, 75 * dt) << "grounded: the vertical speed goes first";
    EXPECT_FLOAT_EQ(player->velocity.x, 1);
    EXPECT_FLOAT_EQ(player->velocity.z, 2);

    // A field turned on its side pushes along world -x (its up after a 90 degree roll).
    field.transform().SetRotation(Quaternion::Euler(0, 0, 90));
    field.force = 40;
    // Gives the player a fall again, to show that the vertical speed is cleared whichever way the
    // field points.
    player->velocity = {0, -3, 0};
    field.OnTriggerStay(*playerCollider);
    EXPECT_NEAR(player->velocity.x, -40 * dt, 1e-5f);
    EXPECT_NEAR(player->velocity.y, 0, 1e-5f);

    // Something else in the field is left alone.
    SceneObject& crate = rt.CreateObject("crate");
    // Nothing is compared afterwards; the point is that the call copes with a collider that has no
    // player.
    field.OnTriggerStay(crate.AddComponent<BoxCollider>());
}

TEST_F(ForceFields, AnAirbornePlayerKeepsItsVerticalSpeedAndRisesThroughALift) {
    auto& field = Field<GravityField>({0, 3, 20}, {3, 6, 3});
    Frames(1);
    const float dt = Time::deltaTime();
    player->transform().SetPosition({0, 10, 0});
    // The player notices that it has left the ground only when a frame runs. The velocity is set
    // after that frame, which would otherwise change it.
    Frames(1);
    ASSERT_FALSE(player->isGrounded());
    player->velocity = {0, -4, 0};
    field.OnTriggerStay(*playerCollider);
    // Unlike the grounded case the fall is kept: -4 + 1.25 is -2.75.
    EXPECT_FLOAT_EQ(player->velocity.y, -4 + 75 * dt);

    // The real thing: a player dropped into the column goes up instead of down.
    player->transform().SetPosition({0, 1, 20});
    player->velocity = {};
    Frames(2);
    float highest = 0;
    // The column spans heights 0 to 6 and the player starts at 1. The highest point is kept
    // because it may be falling again by the last frame.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        highest = std::max(highest, player->transform().position().y);
    }
    EXPECT_GT(highest, 4) << "lifted";
}

TEST_F(ForceFields, BuoyancyPushesByDepthUpToOneUnitAndNotAboveTheSurface) {
    SceneObject& water = rt.CreateObject("water");
    water.SetTag(GameTags::VolumeWater);
    water.transform().SetPosition({-30, -1, 0});
    auto& waterBox = water.AddComponent<BoxCollider>();
    waterBox.size = {4, 2, 4};
    waterBox.isTrigger = true;  // top at y 0
    struct Case {
        float y;
        float force;
    };
    // The surface is at 0 and the push is 10 per unit of depth, with depth limited to 1. So 0.5
    // deep gives 5, both 1 and 3 deep give 10, and at or above the surface there is none.
    for (const Case c : {Case{-0.5f, 5}, Case{-3, 10}, Case{-1, 10}, Case{0.2f, 0}, Case{0, 0}}) {
        SceneObject& crate = rt.CreateObject("crate");
        crate.transform().SetPosition({30, c.y, 0});  // far from the water: only the direct call pushes
        crate.AddComponent<SphereCollider>().radius = 0.2f;
        auto& body = crate.AddComponent<Rigidbody>();
        // Without gravity, the vertical speed read below comes from the push alone.
        body.useGravity = false;
        auto& buoyancy = crate.AddComponent<Buoyancy>();
        Frames(1);
        buoyancy.OnTriggerStay(waterBox);
        // The push shows up in the velocity only after a physics step, and not every frame
        // contains one. Frames run until the fixed time moves, at most five, and stop there so
        // that the speed is that of one step: force times step length for a mass of 1.
        const float stepped = Time::fixedTime();
        for (int i = 0; i < 5 && Time::fixedTime() == stepped; ++i) Frames(1);
        EXPECT_NEAR(body.velocity().y, c.force * Time::fixedDeltaTime(), 1e-4f) << "at height " << c.y;
        // Removed before the next case, because the last two crates, at 0.2 and 0 with a radius of
        // 0.2, would otherwise overlap.
        Destroy(crate);
        Frames(1);
    }
    // A trigger without the water tag floats nothing.
    SceneObject& crate = rt.CreateObject("crate");
    crate.transform().SetPosition({30, -5, 0});
    crate.AddComponent<SphereCollider>().radius = 0.2f;
    auto& body = crate.AddComponent<Rigidbody>();
    body.useGravity = false;
    auto& buoyancy = crate.AddComponent<Buoyancy>();
    Frames(1);
    // The same box loses its tag just before the call, so the tag is the only thing that can stop
    // the push; at 5 deep it would be the full 10.
    water.SetTag("Untagged");
    buoyancy.OnTriggerStay(waterBox);
    Frames(3);
    EXPECT_EQ(body.velocity().y, 0);
}

TEST_F(ForceFields, AnEffectorConvertsSpeedOnceAndSetsMultipliersUntilAnyEffectorIsLeft) {
    auto& mud = Field<EntityVolumeEffector>({50, 0, 0}, {2, 2, 2});
    mud.velocityConversion = 0.5f;
    mud.accelerationMultiplier = 0.2f;
    mud.topSpeedMultiplier = 0.3f;
    mud.decelerationMultiplier = 0.4f;
    mud.turningDragMultiplier = 0.6f;
    mud.gravityMultiplier = 0.7f;
    auto& ice = Field<EntityVolumeEffector>({60, 0, 0}, {2, 2, 2});
    ice.topSpeedMultiplier = 1.5f;
    Frames(1);

    player->velocity = {2, -4, 6};
    mud.OnTriggerEnter(*playerCollider);
    EXPECT_EQ(player->velocity, (Vector3{1, -2, 3})) << "the whole velocity, once";
    EXPECT_FLOAT_EQ(player->accelerationMultiplier, 0.2f);
    EXPECT_FLOAT_EQ(player->topSpeedMultiplier, 0.3f);
    EXPECT_FLOAT_EQ(player->decelerationMultiplier, 0.4f);
    EXPECT_FLOAT_EQ(player->turningDragMultiplier, 0.6f);
    EXPECT_FLOAT_EQ(player->gravityMultiplier, 0.7f);

    ice.OnTriggerEnter(*playerCollider);
    EXPECT_FLOAT_EQ(player->topSpeedMultiplier, 1.5f) << "the latest effector's values";
    // It is the earlier effector that is left, not the one whose values are in force, yet the top
    // speed drops from 1.5 to 1.
    mud.OnTriggerExit(*playerCollider);
    for (float m : {player->accelerationMultiplier, player->topSpeedMultiplier, player->decelerationMultiplier,
                    player->turningDragMultiplier, player->gravityMultiplier})
        EXPECT_EQ(m, 1) << "leaving one restores all five, even inside the other";
    EXPECT_EQ(player->velocity, (Vector3{1, -2, 3})) << "leaving does not touch the velocity";
}

TEST_F(ForceFields, AMudPatchHalvesAWalkersSpeedOnceAndCapsIt) {
    auto& mud = Field<EntityVolumeEffector>({0, 0.5f, 12}, {4, 1, 4});
    mud.velocityConversion = 0.5f;
    mud.topSpeedMultiplier = 0.4f;
    Stick(1);  // forwards along the lane
    float before = 0, slowest = 100;
    // The patch begins at z 10, so `before` ends up as the speed of the last frame of the
    // approach. The frame limits here and below keep a stuck player from hanging the test.
    for (int i = 0; i < 600 && player->transform().position().z < 9.5f; ++i) {
        Frames(1);
        before = player->lateralVelocity().magnitude();
    }
    // Stops at 13, short of the far edge at 14, because the last check needs the player still
    // inside.
    for (int i = 0; i < 200 && player->transform().position().z < 13; ++i) {
        Frames(1);
        slowest = std::min(slowest, player->lateralVelocity().magnitude());
    }
    Stick(0);
    EXPECT_GT(before, 3);
    EXPECT_LE(slowest, before * 0.5f + 0.5f) << "halved on entry";
    EXPECT_NEAR(player->topSpeedMultiplier, 0.4f, 1e-6f) << "still inside";
}

TEST_F(ForceFields, AVolumeReactsToComingInAndGoingOutOnly) {
    SceneObject& o = rt.CreateObject("volume");
    o.transform().SetPosition({0, 0, 40});
    o.AddComponent<BoxCollider>().size = {4, 4, 4};
    auto& volume = o.AddComponent<Volume>();
    Frames(1);
    EXPECT_TRUE(o.GetComponent<Collider>()->isTrigger);
    ASSERT_NE(volume.audioSource(), nullptr) << "an audio source is added";
    EXPECT_FLOAT_EQ(volume.audioSource()->spatialBlend, 0.5f);
    int enters = 0, exits = 0;
    volume.onEnter.AddListener([&] { ++enters; });
    volume.onExit.AddListener([&] { ++exits; });

    SceneObject& thing = rt.CreateObject("thing");
    auto& box = thing.AddComponent<BoxCollider>();
    box.size = {1, 1, 1};
    thing.transform().SetPosition({0, 0, 40});  // wholly inside
    Frames(1);
    volume.OnTriggerEnter(box);
    EXPECT_EQ(enters, 0) << "already wholly inside";
    volume.OnTriggerExit(box);
    EXPECT_EQ(exits, 0) << "its position is still inside";

    // The volume spans z 38 to 42 and the box 37.7 to 38.7, so part of it is still outside and
    // this counts as coming in.
    thing.transform().SetPosition({0, 0, 38.2f});  // straddling the side
    Frames(1);
    volume.OnTriggerEnter(box);
    EXPECT_EQ(enters, 1);
    // The centre is now outside the volume, which is what makes the exit count.
    thing.transform().SetPosition({0, 0, 37});
    Frames(1);
    volume.OnTriggerExit(box);
    EXPECT_EQ(exits, 1);

    // Through the physics: a box dropped through the volume enters and leaves once each.
    enters = exits = 0;
    // The volume now spans heights 2 to 6 and the box starts above it. Left at floor level, the
    // box would come to rest inside and never leave.
    o.transform().SetPosition({0, 4, 40});  // clear of the floor, so the box falls out of it
    thing.transform().SetPosition({0, 9, 40});
    thing.AddComponent<Rigidbody>();
    Frames(120);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

}  // namespace
