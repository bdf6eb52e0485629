// Hits, knock-back, the steering lock after a hit, death and respawn, water volumes.

#include "PlayerTestSupport.h"

#include "game/player/states/DiePlayerState.h"
#include "game/player/states/HurtPlayerState.h"
#include "game/player/states/IdlePlayerState.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

using namespace player_test;

namespace {

using Damage = PlayerScene;

// Puts the player through hits, death and water by calling the damage, respawn and water methods
// directly, then stepping frames and reading velocity, state, health and event counts. Every test
// starts with a Load, and listeners are added after it, because they attach to the player that
// Load provides. Many checks run right after a call with no frame between, so gravity and friction
// cannot blur the result. Others let frames pass until a state ends, a lock runs out or the player
// has crossed the water.
TEST_F(Damage, KnockBackFollowsTheHurtDirection) {
    struct Case {
        HurtDirection direction;
        float yaw;  // the player's facing
        engine::Vector3 lateral;
        float up;
        bool inWater;
    };
    const Case cases[] = {
        {HurtDirection::UP, 180, {15, 0, 0}, 15, false},  // world +X, whatever the facing
        {HurtDirection::LEFT, 0, {0, 0, -5}, 10, false},  // every other direction: backwards
        {HurtDirection::RIGHT, 90, {-5, 0, 0}, 10, false},
        {HurtDirection::NONE, 0, {0, 0, -5}, 10, false},
        {HurtDirection::LEFT, 0, {0, 0, -5}, 0, true},    // in water: lateral only, state kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.direction) << " yaw " << c.yaw << (c.inWater ? " water" : ""));
        Load("flat");
        player->transform().SetEulerAngles({0, c.yaw, 0});
        // The ground's own collider serves as the volume, so the water case can run in the flat
        // level too.
        if (c.inWater) player->EnterWater(*Find("Ground")->GetComponent<engine::Collider>());
        // Taken after EnterWater and just before the hit, so in water the later comparison shows
        // only what the hit itself does to the vertical speed.
        const float verticalBefore = player->velocity.y;
        int hurts = 0;
        player->playerEvents.OnHurt.AddListener([&] { ++hurts; });
        player->ApplyDamage(1, c.direction);
        // Yaw 0 faces +z, so backwards is z -5; yaw 90 faces +x, so backwards is x -5. At yaw 180
        // backwards would be +z, yet UP still gives x 15.
        EXPECT_NEAR(player->velocity.x, c.lateral.x, 1e-4f);
        EXPECT_NEAR(player->velocity.z, c.lateral.z, 1e-4f);
        EXPECT_FLOAT_EQ(player->velocity.y, c.inWater ? verticalBefore : c.up);
        EXPECT_EQ(In<HurtPlayerState>(), !c.inWater) << State();
        EXPECT_EQ(hurts, 1);
        EXPECT_EQ(player->health()->current(), 2);
        EXPECT_EQ(player->currentHurtDirection, HurtDirection::NONE);
        if (c.inWater) continue;
        ASSERT_TRUE(FramesUntil([&] { return !In<HurtPlayerState>(); }));
        EXPECT_TRUE(In<IdlePlayerState>() || State() == "WalkPlayerState") << State();
        EXPECT_TRUE(player->isGrounded());
    }
}

TEST_F(Damage, HitsWhileRecoveringAreIgnoredCompletely) {
    Load("flat");
    int hurts = 0;
    player->playerEvents.OnHurt.AddListener([&] { ++hurts; });
    player->ApplyDamage(1, HurtDirection::LEFT);
    Frames(10);
    // No frame runs between this copy and the second hit, so exact equality is a fair test.
    const engine::Vector3 v = player->velocity;
    player->ApplyDamage(1, HurtDirection::UP);
    EXPECT_EQ(hurts, 1);
    EXPECT_EQ(player->health()->current(), 2);
    EXPECT_EQ(player->velocity, v) << "no knock-back";
    // An accepted hit ends with the direction back at NONE, as the knock-back cases check; a
    // refused one never gets that far.
    EXPECT_EQ(player->currentHurtDirection, HurtDirection::UP) << "an ignored hit leaves the direction as it was set";
}

TEST_F(Damage, SteeringLockLastsHalfARealSecondEvenWhilePaused) {
    Load("flat");
    // Without a cool-down the second hit is not turned away as one during recovery, so it really
    // tests the lock.
    player->health()->coolDown = 0;
    player->ApplyDamage(1, HurtDirection::LEFT);
    EXPECT_TRUE(player->isHurtDelayInput);
    engine::Time::SetTimeScale(0);
    Frames(18);  // 0.3 s
    player->ApplyDamage(1, HurtDirection::LEFT);  // a second hit does not extend the lock
    Frames(9);   // 0.45 s
    EXPECT_TRUE(player->isHurtDelayInput);
    // 18 + 9 + 6 frames make 0.55 s. Had the hit at 0.3 s restarted the lock, it would hold until
    // 0.8 s and the next check would fail.
    Frames(6);   // 0.55 s
    EXPECT_FALSE(player->isHurtDelayInput) << "real seconds: the paused clock does not hold it";
}

TEST_F(Damage, LockedSteeringLeavesVelocityButKeepsTheLane) {
    Load("flat");
    player->ApplyDamage(1, HurtDirection::LEFT);
    ASSERT_TRUE(player->isHurtDelayInput);
    // x 0.5 lies outside the lane, so the pull back to 0.1 shows although steering is locked.
    player->transform().SetPosition({0.5f, 3, 0});
    const engine::Vector3 v = player->velocity;
    player->Accelerate({0, 0, 1});
    EXPECT_EQ(player->velocity, v);
    EXPECT_FLOAT_EQ(player->transform().position().x, 0.1f);
    // 40 frames are about 0.67 s, past the half-second lock.
    Frames(40);
    player->Accelerate({0, 0, 1});
    EXPECT_GT(player->velocity.z, v.z) << "steers again once the lock is over";
}

TEST_F(Damage, TheLastHitKillsAndRespawnRestores) {
    Load("flat");
    player->health()->Set(1);
    int dies = 0;
    player->playerEvents.OnDie.AddListener([&] { ++dies; });
    player->ApplyDamage(1, HurtDirection::NONE);
    EXPECT_EQ(dies, 1);
    EXPECT_FALSE(player->isAlive());
    EXPECT_TRUE(In<DiePlayerState>()) << State();
    Frames(120);
    EXPECT_TRUE(In<DiePlayerState>()) << "only a respawn leaves death";
    EXPECT_NEAR(player->velocity.x, 0, 1e-6f);
    EXPECT_NEAR(player->velocity.z, 0, 1e-6f) << "slid to a stop";
    player->ApplyDamage(1, HurtDirection::UP);
    EXPECT_EQ(dies, 1) << "a dead player takes no hits";

    const engine::Quaternion facing = engine::Quaternion::Euler({0, 90, 0});
    player->SetRespawn({0, 1, 12}, facing);
    player->Respawn();
    EXPECT_TRUE(In<IdlePlayerState>()) << State();
    EXPECT_TRUE(player->isAlive());
    EXPECT_EQ(player->health()->current(), 3);
    EXPECT_EQ(player->velocity, engine::Vector3::zero());
    EXPECT_EQ(player->transform().position(), (engine::Vector3{0, 1, 12}));
    // The dot product of two unit quaternions is 1 when they are equal, so this allows only
    // rounding error.
    EXPECT_GT(engine::Quaternion::Dot(player->transform().rotation(), facing), 0.9999f);
}

TEST_F(Damage, WaterIsEnteredByTheStandingMiddleAndLeftBelowTheMiddle) {
    Load("water");
    Stick(0.5f);
    bool wasInWater = false;
    ASSERT_TRUE(FramesUntil([&] {
        // Walking at 6 units a second covers 0.1 per frame, so the 0.2 left out around each
        // boundary gives the water check about two frames to react.
        const float z = player->transform().position().z;
        // The volume spans z 5 to 11; the capsule's middle decides, not its front.
        if (z > 5.2f && z < 10.8f) {
            EXPECT_TRUE(player->onWater()) << z;
            wasInWater = true;
        }
        if (z < 4.8f || z > 11.2f) {
            EXPECT_FALSE(player->onWater()) << z;
        }
        return z > 14;
    }));
    // Guards against a run in which no frame fell inside the volume and the check there never ran.
    EXPECT_TRUE(wasInWater);
    // By now the player is past z 14 and out of the water; the reference to the last volume stays
    // set, so onWater() is the one to ask.
    EXPECT_EQ(player->water(), Find("Water")->GetComponent<engine::Collider>());
}

TEST_F(Damage, DieEmptiesHealthWithoutChangingState) {
    Load("flat");
    int dies = 0;
    player->playerEvents.OnDie.AddListener([&] { ++dies; });
    player->Die();
    EXPECT_EQ(dies, 1);
    EXPECT_EQ(player->health()->current(), 0);
    // Unlike a fatal ApplyDamage, which enters DiePlayerState, a direct Die() only empties health
    // and raises the event.
    EXPECT_TRUE(In<IdlePlayerState>()) << "the level's respawner takes it from here";
}

}  // namespace
