/*
 * Drops the real player onto a spring and checks the launch, then the cases where none may happen:
 * already rising, level with the top, or dead. The first test lets the running scene make the
 * contact. The others set position and velocity and call the contact handler directly, so the
 * speed is read before a frame of gravity can change it.
 */
#include "PlayerGadgetTestSupport.h"

#include "game/objects/Spring.h"

#include "engine/audio/AudioSource.h"

using namespace engine;
using KESTRELBAY::StrideKit::Spring;

namespace {

class SpringTest : public gadgets::PlayerGadgetScene {
protected:
    void SetUp() override {
        PlayerGadgetScene::SetUp();
        springObject = Spawn("prefabs/gadgets/Spring.json", {0, 0, 10});
        spring = springObject->GetComponent<Spring>();
        SpawnPlayer(0);
        Frames(2);
    }
    SceneObject* springObject = nullptr;
    Spring* spring = nullptr;
};

TEST_F(SpringTest, APlayerLandingOnItIsLaunchedWithItsJumpsReset) {
    EXPECT_EQ(springObject->tag(), "Spring");
    player->transform().SetPosition({0, 4, 10});
    float launched = 0;
    // Starts at -1 so that a launch never seen cannot pass for a counter reset to 0.
    int jumpsAtLaunch = -1;
    std::string stateAtLaunch;
    for (int i = 0; i < 60 && launched == 0; ++i) {
        const float before = player->velocity.y;
        Frames(1);
        // Going from falling or resting to more than 20 upwards within one frame marks the launch.
        // Counter and state are taken in that same frame, since later ones could change them.
        if (before <= 0 && player->velocity.y > 20) {
            launched = player->velocity.y;
            jumpsAtLaunch = player->jumpCounter();
            stateAtLaunch = State();
        }
    }
    EXPECT_GT(launched, 24) << "about 25 units/s, less one frame of the rise's gravity";
    EXPECT_LE(launched, 25);
    EXPECT_EQ(jumpsAtLaunch, 0);
    EXPECT_EQ(stateAtLaunch, "FallPlayerState");
    EXPECT_FALSE(player->isGrounded()) << "the player never lands on a spring";
    Frames(15);
    EXPECT_GT(player->transform().position().y, 5) << "it flies up";
}

TEST_F(SpringTest, ARisingPlayerOrOneBesideItIsNotLaunched) {
    // Already moving up: the jump counter is reset and the state set, but no launch.
    player->transform().SetPosition({0, 1.6f, 10});
    player->velocity = {0, 3, 0};
    spring->OnEntityContact(*player);
    EXPECT_FLOAT_EQ(player->velocity.y, 3);
    EXPECT_EQ(State(), "FallPlayerState");

    // Level with the spring's top, not on it.
    player->transform().SetPosition({0, 0.5f, 10});
    player->velocity = {};
    spring->OnEntityContact(*player);
    EXPECT_FLOAT_EQ(player->velocity.y, 0);
}

TEST_F(SpringTest, ADeadPlayerIsNotLaunched) {
    player->health()->Set(0);
    player->transform().SetPosition({0, 1.6f, 10});
    // Starting from zero, any launch would show at once in the vertical speed.
    player->velocity = {};
    spring->OnEntityContact(*player);
    EXPECT_FLOAT_EQ(player->velocity.y, 0);
}

}  // namespace
