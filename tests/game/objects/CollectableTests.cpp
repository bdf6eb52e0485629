/*
 * Runs coins and stars from two fixture scenes: the first covers collecting by touch, by a direct
 * Collect call and by star index, the second covers coins that move by themselves. A collectable
 * goes through ghosting, collection, vanishing and finally destruction, and the tests sample it on
 * either side of each change. Times add up over the successive Seconds calls of a test, so
 * changing one wait shifts the checks after it. References to a collectable are valid only until
 * it is destroyed, about 1 s after it vanished.
 */
#include "LevelObjectTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include "game/flow/LevelScore.h"
#include "game/objects/Collectable.h"
#include "game/objects/Star.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

#include <memory>
#include <vector>

using namespace engine;
using KESTRELBAY::StrideKit::Collectable;
using KESTRELBAY::StrideKit::LevelScore;
using KESTRELBAY::StrideKit::Player;
using KESTRELBAY::StrideKit::Star;

namespace {

class CollectableTest : public levelobjects::LevelObjectScene {
protected:
    void SetUp() override {
        Load("collectables");
        ASSERT_NE(player, nullptr);
        score = &Get<LevelScore>("Score");
    }
    LevelScore* score = nullptr;
};

TEST_F(CollectableTest, ACoinTouchedByThePlayerAddsToTheScoreAndDisappears) {
    // The coin's collect event is bound to the level controller's AddCoins(1), as in a level.
    Collectable& coin = Get<Collectable>("Coin");
    Seconds(0.6f);  // past its ghosting
    EXPECT_EQ(score->coins(), 0);
    PlacePlayer({0, 1, 6});
    Frames(3);
    EXPECT_EQ(score->coins(), 1);
    EXPECT_TRUE(coin.vanished());
    EXPECT_FALSE(coin.display->activeSelf());
    EXPECT_FALSE(coin.collider()->enabled());
    Seconds(0.5f);
    EXPECT_EQ(score->coins(), 1) << "collected once, however long the player stays";
    EXPECT_NE(Find("Coin"), nullptr) << "kept until 1 s after vanishing";
    // Adds to the 0.5 s above: about 1.1 s since the coin vanished, just past the 1 s it is kept.
    Seconds(0.6f);
    EXPECT_EQ(Find("Coin"), nullptr);
}

TEST_F(CollectableTest, APlayerInsideDuringGhostingCollectsOnTheFirstStepAfterIt) {
    Collectable& coin = Get<Collectable>("Coin");
    PlacePlayer({0, 1, 6});
    // A negative value means "not collected yet" and ends the loop once replaced. If nothing is
    // collected within 60 frames it stays at -1 and the first check below fails.
    double collectedAt = -1;
    coin.onCollect.AddListener([&](Player&) { collectedAt = Time::timeAsDouble(); });
    for (int i = 0; i < 60 && collectedAt < 0; ++i) Frames(1);
    EXPECT_GE(collectedAt, 0.5);
    EXPECT_LE(collectedAt, 0.5 + 0.05) << "the next physics step after the ghosting ends";
    EXPECT_EQ(score->coins(), 1);
}

TEST_F(CollectableTest, SeveralCollectStepsAreTenthsOfASecondApartEachRestartingTheClip) {
    auto clip = std::make_unique<AudioClip>();
    Collectable& coin = Get<Collectable>("TripleCoin");
    coin.clip.Reset(clip.get());
    std::vector<double> steps;
    coin.onCollect.AddListener([&](Player& p) {
        EXPECT_EQ(&p, player);
        steps.push_back(Time::timeAsDouble());
    });
    Seconds(0.6f);
    // Both counters are running totals, so they are read before the player arrives and compared by
    // difference.
    const uint64_t stops = coin.audio()->stopCount(), shots = coin.audio()->oneShotCount();
    PlacePlayer({0, 1, 12});
    // The three steps come about 0, 0.1 and 0.2 s after the touch. The rest of the wait would
    // reveal a fourth.
    Seconds(0.8f);
    ASSERT_EQ(steps.size(), 3u);
    // Steps can only happen on a frame, so a gap may be off by up to one frame of 1/60 s.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 0.1, 1.0 / 60 + 1e-6);
    EXPECT_EQ(coin.audio()->stopCount() - stops, 3u);
    EXPECT_EQ(coin.audio()->oneShotCount() - shots, 3u);
    EXPECT_EQ(coin.audio()->lastOneShot(), clip.get());
}

TEST_F(CollectableTest, ALongCollectSequenceEndsWhenItsObjectIsDestroyed) {
    Collectable& coin = Get<Collectable>("Coin");
    // Fifty steps 0.1 s apart would need 4.9 s, far longer than the coin exists after vanishing,
    // so the sequence has to be cut short.
    coin.times = 50;
    int steps = 0;
    coin.onCollect.AddListener([&](Player&) { ++steps; });
    Seconds(0.6f);
    PlacePlayer({0, 1, 6});
    // The coin is destroyed during this wait. `coin` must not be used afterwards, which is why the
    // checks read the local counter and search by name.
    Seconds(3);
    EXPECT_EQ(Find("Coin"), nullptr);
    // Steps at 0, 0.1 and so on up to 0.9 s make ten; an eleventh at 1.0 s may or may not come
    // before the destruction.
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11) << "1 s of steps 0.1 s apart";
}

TEST_F(CollectableTest, AHiddenCollectableRisesHoldsAndVanishesWhenCollected) {
    Collectable& coin = Get<Collectable>("HiddenCoin");
    int collected = 0;
    coin.onCollect.AddListener([&](Player&) { ++collected; });
    EXPECT_FALSE(coin.display->activeSelf()) << "starts hidden";
    Seconds(0.6f);
    // Called directly, so the player's position plays no part and the rise starts at a known
    // moment.
    coin.Collect(*player);
    EXPECT_EQ(collected, 1) << "the collect sequence starts at once";
    EXPECT_TRUE(coin.display->activeSelf());
    EXPECT_FALSE(coin.collider()->enabled());
    EXPECT_FLOAT_EQ(coin.transform().position().y, 1) << "the first frame of the rise shows it at the start";
    Seconds(0.12f);
    // The lift goes from 1 to 3, so the middle is 2. The band of 0.5 to either side proves it is
    // under way without fixing the exact frame.
    EXPECT_GT(coin.transform().position().y, 1.5f);
    EXPECT_LT(coin.transform().position().y, 2.5f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(coin.transform().position().y, 3) << "held at the top of the lift";
    EXPECT_FALSE(coin.vanished());
    Seconds(0.4f);
    EXPECT_TRUE(coin.vanished());
    EXPECT_FLOAT_EQ(coin.transform().position().y, 1) << "put back where it rose from";
    EXPECT_FALSE(coin.display->activeSelf());
    coin.Collect(*player);
    EXPECT_EQ(collected, 1) << "a vanished collectable gives nothing";
}

TEST_F(CollectableTest, AStarRecordsItselfWithTheScoreEvenWhileGhosting) {
    Star& star = Get<Star>("Star1");
    int starEvents = 0;
    score->OnStarsSet.AddListener([&](const std::vector<bool>&) { ++starEvents; });
    PlacePlayer({0, 1, -12});
    // Shorter than the 0.5 s of ghosting, so the score is checked while the star itself cannot be
    // collected yet.
    Seconds(0.2f);
    EXPECT_TRUE(star.ghosting());
    EXPECT_FALSE(star.vanished());
    EXPECT_TRUE(star.display->activeSelf()) << "still visible";
    // The list is indexed from zero: Star1 sets the second entry.
    EXPECT_EQ(score->stars(), (std::vector<bool>{false, true, false}));
    EXPECT_GE(starEvents, 1);
    Seconds(0.5f);
    EXPECT_TRUE(star.vanished()) << "collected once the ghosting is over";
}

TEST_F(CollectableTest, AStarAlreadyHeldIsRemovedWhenTheScoreLoads) {
    SceneObject& held = Get<Star>("Star1").sceneObject();
    SceneObject& open = Get<Star>("Star0").sceneObject();
    score->CollectStar(1);  // as if the level's progress held star 1 before the score starts
    Frames(1);
    EXPECT_FALSE(held.activeSelf());
    EXPECT_TRUE(open.activeSelf());
    Seconds(0.6f);
    // The star that was not held can still be collected, and taking it must leave entry 1 set.
    PlacePlayer({0, 1, -6});
    Frames(3);
    EXPECT_EQ(score->stars(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(Get<Star>("Star0").vanished());
}

// Physics collectables -------------------------------------------------------------------------------

class PhysicsCollectableTest : public levelobjects::LevelObjectScene {
protected:
    void SetUp() override {
        Load("physics_coins");
        ASSERT_NE(player, nullptr);
    }
    // Runs until the coin's vertical speed turns upward; the speeds just before and after, and the height.
    struct Bounce {
        float before = 0, after = 0, height = 0;
        bool found = false;
    };
    // Compares the vertical speed before and after each frame; a change from negative to positive
    // within one frame is a bounce. If none comes in `maxFrames`, `found` stays false and the
    // numbers stay 0, so callers assert `found` before reading them.
    Bounce FirstBounce(Collectable& coin, int maxFrames = 240) {
        Bounce b;
        for (int i = 0; i < maxFrames && !b.found; ++i) {
            const Vector3 v = coin.currentVelocity();
            Frames(1);
            if (v.y < 0 && coin.currentVelocity().y > 0) {
                b = {v.magnitude(), coin.currentVelocity().magnitude(), coin.transform().position().y, true};
                // Narrows `after` from the whole speed to its vertical part. `before` stays the
                // whole speed, which equals the vertical one for a coin that falls straight down.
                b.after = coin.currentVelocity().y;
            }
        }
        return b;
    }
};

TEST_F(PhysicsCollectableTest, ACollectableWithoutInitialSpeedDropsAndBouncesOffTheGround) {
    auto clip = std::make_unique<AudioClip>();
    Collectable& coin = Get<Collectable>("Dropped");
    coin.collisionClip.Reset(clip.get());
    EXPECT_EQ(coin.currentVelocity(), Vector3::zero());
    const uint64_t shots = coin.audio()->oneShotCount();
    const Bounce b = FirstBounce(coin);
    ASSERT_TRUE(b.found);
    EXPECT_FLOAT_EQ(coin.transform().position().x, 0) << "straight down";
    EXPECT_FLOAT_EQ(coin.transform().position().z, 0);
    // The centre rests at 0.35 when the sphere touches the floor. The height is read after the
    // bounce frame, in which the coin can rise by up to 10 / 60, about 0.17, giving 0.52.
    EXPECT_LT(b.height, 0.7f) << "on the floor, its sphere of 0.35 touching it";
    // The reflected speed keeps 98 % of the speed after that frame's gravity.
    EXPECT_NEAR(b.after, b.before * 0.98f, 15.0f / 60 + 0.01f);
    EXPECT_LE(b.after, 10);
    EXPECT_EQ(coin.audio()->oneShotCount() - shots, 1u);
    EXPECT_EQ(coin.audio()->lastOneShot(), clip.get());
}

TEST_F(PhysicsCollectableTest, ABounceNeverThrowsItUpFasterThanTheCap) {
    Collectable& coin = Get<Collectable>("Dropped");
    coin.transform().SetPosition({0, 20, 0});  // about 19 units/s at the floor
    const Bounce b = FirstBounce(coin);
    ASSERT_TRUE(b.found);
    // Even 98 % of 15 is 14.7, well above 10, so the exact 10 below can only come from the cap.
    EXPECT_GT(b.before, 15);
    EXPECT_FLOAT_EQ(b.after, 10);
}

TEST_F(PhysicsCollectableTest, ACollectableFallingOntoThePlayerPassesThroughIt) {
    Collectable& coin = Get<Collectable>("OverPlayer");
    const Bounce b = FirstBounce(coin);
    ASSERT_TRUE(b.found);
    EXPECT_LT(b.height, 0.7f) << "bounced off the floor, not off the player's head at 2";
}

TEST_F(PhysicsCollectableTest, ASpawnedCollectableBurstsOutGhostsAndVanishesAfterItsLifetime) {
    Collectable& coin = Get<Collectable>("Burst");
    const Vector3 v = coin.currentVelocity();
    EXPECT_NEAR(v.magnitude(), 12, 1e-4f);
    EXPECT_LT(Vector3::Angle(v, Vector3::up()), 30) << "tilted under 30 degrees from straight up";
    EXPECT_NE(Get<Collectable>("Burst2").currentVelocity(), v) << "each draws its own direction";

    // Checks fall at 0.4 and 0.6 s, around the end of ghosting, and at 1.4 and 1.6 s, around the
    // lifetime of 1.5 s.
    Seconds(0.4f);
    EXPECT_TRUE(coin.ghosting());
    EXPECT_GT(coin.transform().position().y, 3) << "flying";
    Seconds(0.2f);
    EXPECT_FALSE(coin.ghosting());
    Seconds(0.8f);
    EXPECT_FALSE(coin.vanished());
    Seconds(0.2f);
    EXPECT_TRUE(coin.vanished()) << "after its lifetime of 1.5 s";
    const Vector3 at = coin.transform().position();
    Seconds(0.5f);
    EXPECT_EQ(coin.transform().position(), at) << "a vanished collectable no longer moves";
    // Now 2.7 s in: vanished at about 1.5 s and kept for 1 s more, the coin is gone since about
    // 2.5 s. `coin` is not to be used after this.
    Seconds(0.6f);
    EXPECT_EQ(Find("Burst"), nullptr);
}

// A falling, sweeping and bouncing coin, with a player standing beside it.
TEST_F(PhysicsCollectableTest, ABouncingCollectableDoesNotAllocatePerFrame) {
    Collectable& dropped = Get<Collectable>("Dropped");
    // Alone with the player: the others' lifetimes and touches are one-off work (scheduling, new pairs).
    for (const char* other : {"OverPlayer", "Burst", "Burst2"}) Find(other)->SetActive(false);
    Seconds(0.2f);
    int bounces = 0;
    {
        // Counts from here to the end of the block, so only stepping and plain arithmetic belong
        // inside; the lookup and the warm-up frames stay outside.
        test_support::AllocationCounter counter;
        for (int i = 0; i < 60; ++i) {
            // The same sign change that FirstBounce looks for. Without it, a run of plain falling
            // frames could pass for a test of bouncing.
            const float vy = dropped.currentVelocity().y;
            Frames(1);
            if (vy < 0 && dropped.currentVelocity().y > 0) ++bounces;
        }
        EXPECT_EQ(counter.count(), 0u);
    }
    EXPECT_GE(bounces, 1) << "the frames measured include a bounce";
}

}  // namespace
