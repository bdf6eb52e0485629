/*
 * Sends the real player through a pair of portals and checks where it comes out, which way it
 * faces, how fast it moves and whether the screen flashes. Three tests place the player and call
 * the entry's trigger handler by hand, so the result is read before a frame moves the player on.
 * The last walks in and lets the running scene raise the trigger.
 */
#include "PlayerGadgetTestSupport.h"

#include "game/objects/Flash.h"
#include "game/objects/Portal.h"

#include "engine/ui/Image.h"

using namespace engine;
using KESTRELBAY::StrideKit::Flash;
using KESTRELBAY::StrideKit::Portal;

namespace {

class PortalTest : public gadgets::PlayerGadgetScene {
protected:
    void SetUp() override {
        PlayerGadgetScene::SetUp();
        entry = Spawn("prefabs/gadgets/Portal.json", {0, 0, 10})->GetComponent<Portal>();
        // Two units higher and turned to face -z, so a kept height, facing or velocity that
        // ignored the exit's own placement would fail the checks.
        exit = Spawn("prefabs/gadgets/Portal.json", {0, 2, 60}, 180)->GetComponent<Portal>();
        flashImage = Spawn("prefabs/gadgets/Flash.json", {})->GetComponent<Image>();
        entry->exit = exit;
        exit->exitOffset = 1.5f;
        SpawnPlayer(0);
        Frames(2);
    }
    Portal* entry = nullptr;
    Portal* exit = nullptr;
    Image* flashImage = nullptr;
};

TEST_F(PortalTest, ComesOutInFrontOfTheExitAtTheSameHeightAndSpeed) {
    player->transform().SetPosition({0, 1.5f, 10});
    player->velocity = {0, -1, 6};
    // Height is carried over relative to the portals, so it has to be measured before the trigger
    // moves the player.
    const float h = player->unsizedPosition().y - entry->position().y;
    entry->OnTriggerEnter(*player->controller());

    const Vector3 expected = exit->position() + Vector3::up() * h + exit->forward() * 1.5f;
    EXPECT_LT(Vector3::Distance(player->transform().position(), expected), 1e-4f);
    EXPECT_LT(Vector3::Distance(player->transform().forward(), exit->forward()), 1e-4f);
    EXPECT_LT(Vector3::Distance(player->lateralVelocity(), exit->forward() * 6), 1e-4f) << "same speed, redirected";
    EXPECT_FLOAT_EQ(player->velocity.y, -1);
    EXPECT_FLOAT_EQ(flashImage->color.a, 1) << "the screen flashes";
}

TEST_F(PortalTest, SteeringBackTowardsTheEntryComesOutFacingAway) {
    // With no camera the stick's axis is world z; the exit faces -z, so pushing +z steers against it.
    Stick(1);
    // The frame lets the stick take effect. It can also move the player, so position and velocity
    // are set after it.
    Frames(1);
    player->transform().SetPosition({0, 1, 10});
    player->velocity = {0, 0, 4};
    entry->OnTriggerEnter(*player->controller());
    EXPECT_LT(Vector3::Distance(player->transform().forward(), -exit->forward()), 1e-4f);
    // Coming out behind the exit means z = 60 + 1.5 = 61.5, still moving towards +z at 4.
    EXPECT_LT(Vector3::Distance(player->transform().position(), exit->position() + Vector3::up() - exit->forward() * 1.5f),
              1e-4f);
    EXPECT_LT(Vector3::Distance(player->lateralVelocity(), -exit->forward() * 4), 1e-4f);
    Stick(0);
}

TEST_F(PortalTest, WithoutAnExitOrFlashNothingElseHappens) {
    entry->exit = nullptr;
    player->transform().SetPosition({0, 1, 10});
    entry->OnTriggerEnter(*player->controller());
    EXPECT_EQ(player->transform().position(), (Vector3{0, 1, 10}));

    entry->exit = exit;
    entry->useFlash = false;
    entry->OnTriggerEnter(*player->controller());
    // With the stick centred it comes out in front, at about 60 - 1.5 = 58.5.
    EXPECT_GT(player->transform().position().z, 50);
    // Read after both triggers, so this also covers the one without an exit.
    EXPECT_FLOAT_EQ(flashImage->color.a, 0);
}

TEST_F(PortalTest, WalkingIntoTheEntryTeleports) {
    Stick(1);
    Frames(120);
    Stick(0);
    // Still steering +z, against the exit's front: out on its back side, walking on.
    EXPECT_GT(player->transform().position().z, 61.5f) << "through the entry at z 10 and out at the exit";
    EXPECT_LT(player->transform().position().z, 75);
    EXPECT_GT(player->transform().forward().z, 0.99f);
}

}  // namespace
