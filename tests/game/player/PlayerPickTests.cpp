// Picking up, carrying, throwing and pushing objects; grabbing poles.

#include "PlayerTestSupport.h"

#include "game/objects/Pickable.h"
#include "game/objects/Pole.h"
#include "game/player/states/DiePlayerState.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <vector>

using namespace player_test;

namespace {

// Checks how the player takes, holds and loses objects, how it pushes bodies and when it grabs a
// pole. The fixture loads a level with a crate in front of the player and a ball behind, and
// records pick, throw and die events in one list so that their order can be compared. Later tests
// in plain levels build their own pole or box and hand its collider to the player's method, so no
// real contact is needed.
class Picking : public PlayerScene {
protected:
    void SetUp() override {
        Load("objects");
        crate = Find("Crate")->GetComponent<Pickable>();
        ball = Find("Ball")->GetComponent<Pickable>();
        // A fatal failure in SetUp skips the test body, so the tests may use both pointers without
        // checking them.
        ASSERT_TRUE(crate && ball);
        PlayerEvents& e = player->playerEvents;
        e.OnPickUp.AddListener([this] { events.push_back("pick"); });
        e.OnThrow.AddListener([this] { events.push_back("throw"); });
        e.OnDie.AddListener([this] { events.push_back("die"); });
        Frames(20);  // the crate settles on the ground
    }
    Pickable* crate = nullptr;
    Pickable* ball = nullptr;
    std::vector<std::string> events;
};

TEST_F(Picking, PicksWhatIsInFrontAndDropsItStandingStill) {
    Tap(k_pick);
    ASSERT_TRUE(player->holding());
    EXPECT_EQ(player->pickable(), crate);
    EXPECT_TRUE(crate->beingHold());
    // While held, the object hangs below the slot in the hierarchy and so moves along with the
    // player.
    EXPECT_EQ(crate->transform().parent(), player->pickableSlot.get());
    Tap(k_pick);
    EXPECT_FALSE(player->holding());
    EXPECT_EQ(player->pickable(), nullptr);
    EXPECT_FALSE(crate->beingHold());
    EXPECT_NEAR(crate->rigidBody()->velocity().magnitude(), 0, 0.5f) << "a standing player throws with force 0";
    // Letting go while standing still raises the same event as a throw; there is no separate one
    // for dropping.
    EXPECT_EQ(events, (std::vector<std::string>{"pick", "throw"}));
}

TEST_F(Picking, OnlyTheHeldObjectsRespawnLetsGo) {
    Tap(k_pick);
    ASSERT_EQ(player->pickable(), crate);
    // The ball was never picked up, so its respawn must not empty the player's hands.
    ball->Respawn();
    EXPECT_TRUE(player->holding()) << "another object's respawn is none of the player's business";
    crate->Respawn();
    EXPECT_FALSE(player->holding()) << "the held object went back to its start";
    EXPECT_EQ(player->pickable(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"pick"})) << "no throw event";

    // Picked before, dropped, then another one picked: the first one's respawn no longer counts.
    Frames(10);
    Tap(k_pick);
    ASSERT_EQ(player->pickable(), crate);
    Tap(k_pick);
    // Turns the player round to the ball, so the next press does not find the crate again.
    player->FaceDirection({0, 0, -1});
    Tap(k_pick);
    ASSERT_EQ(player->pickable(), ball);
    // Dropping the crate has to end the player's interest in its respawn; otherwise this call
    // would make it let go of the ball.
    crate->Respawn();
    EXPECT_TRUE(player->holding());
    EXPECT_EQ(player->pickable(), ball);
    ball->Respawn();
    EXPECT_FALSE(player->holding());
}

TEST_F(Picking, TheLastHitDropsTheObjectBeforeDying) {
    Tap(k_pick);
    ASSERT_TRUE(player->holding());
    player->health()->Set(1);
    player->ApplyDamage(1, HurtDirection::NONE);
    EXPECT_FALSE(player->holding());
    EXPECT_TRUE(In<DiePlayerState>()) << State();
    // The object is let go before OnDie is raised, so listeners to the death already find the
    // player with empty hands.
    EXPECT_EQ(events, (std::vector<std::string>{"pick", "throw", "die"}));
}

TEST_F(Picking, NoPickUpInTheAirByDefault) {
    player->transform().SetPosition({0, 1.6f, 0});
    Frames(1);
    ASSERT_FALSE(player->isGrounded());
    // Handing over the crate directly leaves out the search in front of the player, so only the
    // airborne rule decides.
    player->PickUp(*crate);
    EXPECT_FALSE(player->holding());
    // No frame runs between the two attempts, so the setting is the only difference between them.
    stats().canPickUpOnAir = true;
    player->PickUp(*crate);
    EXPECT_TRUE(player->holding());
}

TEST_F(Picking, WalkingIntoABodyPushesIt) {
    engine::Rigidbody* block = Find("Block")->GetComponent<engine::Rigidbody>();
    const float start = block->position().z;
    player->FaceDirection({0, 0, -1});
    Stick(-1);
    // Five seconds allow for the long way to the block, at 7.5 units a second when running, and
    // for some pushing after it.
    Frames(300);
    EXPECT_LT(block->position().z, start - 0.5f);
    EXPECT_LT(player->transform().position().z, -25) << "walked up to it";
}

}  // namespace

namespace {

using Contacts = PlayerScene;

TEST_F(Contacts, PolesAreGrabbedOnlyWhileNotRisingAndNotHolding) {
    struct Case {
        float verticalSpeed;
        bool canPoleClimb;
        bool grabs;
    };
    // A vertical speed of exactly 0 still counts as not rising; the last case falls but has
    // climbing switched off.
    for (const Case c : {Case{-1, true, true}, Case{0, true, true}, Case{2, true, false}, Case{-1, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.verticalSpeed << (c.canPoleClimb ? "" : " no climbing"));
        Load("flat");
        engine::SceneObject& poleObject = rt->CreateObject("Pole");
        poleObject.transform().SetPosition({0, 2, 3});
        auto& capsule = poleObject.AddComponent<engine::CapsuleCollider>();
        poleObject.AddComponent<Pole>();
        stats().canPoleClimb = c.canPoleClimb;
        player->velocity.y = c.verticalSpeed;
        player->GrabPole(capsule);
        EXPECT_EQ(player->pole() != nullptr, c.grabs);
        // A collider without a pole is no pole.
        Load("flat");
        player->velocity.y = c.verticalSpeed;
        player->GrabPole(*Find("Ground")->GetComponent<engine::Collider>());
        EXPECT_EQ(player->pole(), nullptr);
    }
}

TEST_F(Contacts, LowBodiesAreSteppedOverNotPushed) {
    Load("flat");
    engine::SceneObject& low = rt->CreateObject("Low");
    low.transform().SetPosition({0, 0.1f, 2});
    auto& box = low.AddComponent<engine::BoxCollider>();
    // Centred at height 0.1 and 0.2 tall, the box has its top at 0.2, low enough to step onto.
    box.size = {1, 0.2f, 1};
    auto& body = low.AddComponent<engine::Rigidbody>();
    // Without gravity the body gains no speed of its own, so whatever is read later comes from the
    // push.
    body.useGravity = false;
    Frames(1);
    player->velocity = {0, 0, 6};
    player->PushRigidbody(box);
    EXPECT_EQ(body.velocity(), engine::Vector3::zero()) << "its top is under the step position";
    low.transform().SetPosition({0, 1, 2});
    // Raised to height 1 and 2 tall, the box still stands on the ground but now reaches up to 2.
    box.size = {1, 2, 1};
    Frames(1);
    // Set again after the frame, which may have changed the speed, since the expected push is
    // worked out from exactly 6.
    player->velocity = {0, 0, 6};
    player->PushRigidbody(box);
    // 6 × 4 / 1 / 60 = 0.4 from one call; the body was still at rest because the first push was
    // refused.
    EXPECT_NEAR(body.velocity().z, 6 * 4 / 1.f * static_cast<float>(k_dt), 1e-4f) << "lateral × pushForce ÷ mass × Δt";
}

}  // namespace
