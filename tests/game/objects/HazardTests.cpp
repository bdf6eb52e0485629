/*
 * Puts the player in, on or beside hazards and records the time and velocity of each hit through
 * OnHurt. Some tests let physics report the touch, others call OnEntityContact directly to control
 * the player's speed exactly. Two things can hold back a hit, the hazard switching off its own
 * collider and the cool-down of the player's health, so a test that wants hits close together has
 * to deal with both.
 */
#include "LevelObjectTestSupport.h"

#include "game/misc/Health.h"
#include "game/objects/Hazard.h"
#include "game/objects/KillZone.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

#include <vector>

using namespace engine;
using KESTRELBAY::StrideKit::Hazard;
using KESTRELBAY::StrideKit::Health;
using KESTRELBAY::StrideKit::HurtDirection;

namespace {

class HazardTest : public levelobjects::LevelObjectScene {
protected:
    void SetUp() override {
        Load("hazards");
        ASSERT_NE(player, nullptr);
        health = player->health();
        Seconds(0.5f);  // settled on the floor
        // Attached after settling, so only hits of the test itself are recorded. The velocity is
        // copied inside the event because later frames change it.
        player->playerEvents.OnHurt.AddListener([this] {
            hurtTimes.push_back(Time::timeAsDouble());
            hurtVelocity = player->velocity;
        });
    }
    // Keeps the player's capsule at `p` for `seconds`, as if it stood there.
    void HoldPlayerAt(Vector3 p, float seconds) {
        // Placed again before every frame, since a hit throws the player back and it would
        // otherwise leave the hazard.
        for (int i = 0, n = static_cast<int>(seconds / k_dt + 0.5f); i < n; ++i) {
            PlacePlayer(p);
            Frames(1);
        }
    }
    Health* health = nullptr;
    std::vector<double> hurtTimes;
    Vector3 hurtVelocity;
};

TEST_F(HazardTest, ATriggerHazardHurtsThePlayerAndKnocksItBackwards) {
    Hazard& hazard = Get<Hazard>("Volume");
    EXPECT_EQ(hazard.sceneObject().tag(), "Hazard");
    EXPECT_TRUE(hazard.collider()->isTrigger);
    PlacePlayer({0, 1, 10});
    Frames(3);
    ASSERT_EQ(hurtTimes.size(), 1u);
    EXPECT_EQ(health->current(), 2);
    const auto& stats = *player->stats()->current();
    // The player faces +Z: backwards is -Z.
    EXPECT_NEAR(hurtVelocity.z, -stats.hurtBackwardsForce, 1e-4f);
    EXPECT_NEAR(hurtVelocity.x, 0, 1e-4f);
    EXPECT_NEAR(hurtVelocity.y, stats.hurtUpwardForce, 1e-4f);
    EXPECT_EQ(State(), "HurtPlayerState");
    EXPECT_EQ(hazard.currentPlayer.get(), player);
}

TEST_F(HazardTest, AnUpwardHazardHurtsTheTouchedPlayerAMomentLaterTowardsPlusX) {
    Hazard& hazard = Get<Hazard>("UpVolume");
    PlacePlayer({0, 1, 20});
    double touchedAt = -1;
    for (int i = 0; i < 30 && touchedAt < 0; ++i) {
        Frames(1);
        // The hazard switches its collider off at the touch, which makes the touch visible before
        // any damage is done.
        if (!hazard.collider()->enabled()) touchedAt = Time::timeAsDouble();
    }
    ASSERT_GE(touchedAt, 0);
    EXPECT_TRUE(hurtTimes.empty()) << "not at the touch";
    Seconds(0.2f);
    ASSERT_EQ(hurtTimes.size(), 1u);
    // The delay is 0.09 s. The touch may belong to a physics step up to 0.02 s older than the
    // frame time noted, so 0.07 can be measured; the hit waits for a frame, so up to about 0.107
    // can be too.
    EXPECT_GE(hurtTimes[0] - touchedAt, 0.09 - 0.02 - 1e-6) << "the touch came in the frame's physics step";
    EXPECT_LE(hurtTimes[0] - touchedAt, 0.09 + 1.0 / 60 + 1e-6);
    const float force = player->stats()->current()->hurtRightForce;
    EXPECT_NEAR(hurtVelocity.x, force, 1e-4f);
    EXPECT_NEAR(hurtVelocity.z, 0, 1e-4f);
    EXPECT_NEAR(hurtVelocity.y, force, 1e-4f);
}

// Staying inside a trigger hazard: it switches itself off for 1 s after each hit, and the player's own
// cool-down refuses hits while it recovers.
TEST_F(HazardTest, APlayerStayingInsideIsHitAtMostOnceASecondAndNotWhileRecovering) {
    struct Case {
        float coolDown;
        size_t hits;
    };
    // In 3.2 s a cool-down of 1 allows hits at about 0, 1, 2 and 3 s. With 2.5 the hazard is back
    // on after 1 s, but the second hit has to wait for 2.5 s and a third would need 5.
    for (const Case c : {Case{1, 4}, Case{2.5f, 2}}) {
        SCOPED_TRACE(c.coolDown);
        hurtTimes.clear();
        health->isFixedAmount = false;
        health->Set(20);
        health->coolDown = c.coolDown;
        HoldPlayerAt({0, 1, 10}, 3.2f);
        ASSERT_EQ(hurtTimes.size(), c.hits);
        for (size_t i = 1; i < hurtTimes.size(); ++i) EXPECT_GE(hurtTimes[i] - hurtTimes[i - 1], c.coolDown - 1e-6);
        HoldPlayerAt({0, 1, -10}, 3);  // out, and past every cool-down
    }
}

TEST_F(HazardTest, ADamageFromAboveHazardHurtsOnlyAPlayerComingDownOntoIt) {
    Hazard& spikes = Get<Hazard>("Spikes");
    // No time passes between the cases below, so any cool-down would refuse the second hit.
    health->coolDown = 0;
    health->isFixedAmount = false;
    struct Case {
        const char* what;
        Vector3 at;  // the capsule's middle; the spikes' top is at 0.5
        float vy;
        bool hurt;
    };
    // The feet are 1 below the given middle. Standing puts them at 0.5, level with the top, and
    // landing at 0.55; at the side they are at 0, below it. The last case has the same position as
    // the first and differs only in its upward speed.
    for (const Case c : {Case{"standing on it", {0, 1.5f, 0}, 0, true},
                         Case{"landing on it", {0, 1.55f, 0}, -6, true},
                         Case{"walking into its side", {0, 1, -1.4f}, 0, false},
                         Case{"jumping up through it", {0, 1.5f, 0}, 5, false}}) {
        SCOPED_TRACE(c.what);
        health->Set(10);
        // A hit in the case before has switched the collider off.
        spikes.EnableCollosionDetection();
        PlacePlayer(c.at);
        player->velocity.y = c.vy;
        spikes.OnEntityContact(*player);
        EXPECT_EQ(health->current(), c.hurt ? 9 : 10);
        EXPECT_EQ(spikes.collider()->enabled(), !c.hurt) << "switched off only by a hit";
    }
}

TEST_F(HazardTest, ASolidHazardHurtsOnContactAndCanBeWalkedThroughForASecond) {
    Hazard& spikes = Get<Hazard>("Spikes");
    EXPECT_FALSE(spikes.collider()->isTrigger);
    PlacePlayer({0, 2, 0});  // drops onto the spikes
    double hitAt = -1;
    for (int i = 0; i < 60 && hitAt < 0; ++i) {
        Frames(1);
        if (!hurtTimes.empty()) hitAt = hurtTimes[0];
    }
    ASSERT_GE(hitAt, 0) << "hurt through the contact report";
    EXPECT_EQ(health->current(), 2);
    EXPECT_FALSE(spikes.collider()->enabled());
    Seconds(0.9f);
    EXPECT_FALSE(spikes.collider()->enabled());
    // Makes 1.05 s since the hit, just past the second for which the hazard is off.
    Seconds(0.15f);
    EXPECT_TRUE(spikes.collider()->enabled());

    // A wall of spikes: the player walks through it in the second after a hit.
    Hazard& wall = Get<Hazard>("Wall");
    health->coolDown = 0;
    PlacePlayer({0, 1, 29});
    wall.OnEntityContact(*player);
    EXPECT_FALSE(wall.collider()->enabled());
    // Moves the player into the wall itself, where an enabled solid collider would push it out
    // during the next frames.
    PlacePlayer({0, 1, 30});
    Frames(2);
    EXPECT_NEAR(player->transform().position().z, 30, 0.05f) << "nothing pushed it out";
}

TEST_F(HazardTest, AKillZoneKillsThePlayerWhateverItsHealth) {
    int deaths = 0;
    player->playerEvents.OnDie.AddListener([&] { ++deaths; });
    health->isFixedAmount = false;
    // Far more than a one-point hit could use up, so an empty health can only come from the kill.
    health->Set(50);
    EXPECT_TRUE(Get<KESTRELBAY::StrideKit::KillZone>("Pit").GetComponent<Collider>()->isTrigger);
    PlacePlayer({0, 1, -30});
    Frames(3);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(health->isEmpty());
    EXPECT_TRUE(hurtTimes.empty()) << "a death, not a hit";
}

}  // namespace
