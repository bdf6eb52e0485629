// Enemies met by the real player: sight and losing sight, contact attacks, damage and death, and the
// three ways the player kills one (stomp, spin, a thrown box); the behaviour states they switch between.

#include "CourseTestSupport.h"

#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyStateManager.h"
#include "game/enemy/states/FollowEnemyState.h"
#include "game/enemy/states/IdleEnemyState.h"
#include "game/objects/Pickable.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"

#include <string>
#include <vector>

namespace {

using namespace course;
using engine::Vector3;

// Adds one enemy and a log of its events to the course. SetUp does not touch either, so a test
// that calls it again must clear the log and spawn anew.
class EnemyScene : public CourseScene {
protected:
    Enemy* SpawnEnemy(const char* kind, Vector3 at, float yaw = 0) {
        engine::SceneObject* o = Spawn((std::string("prefabs/enemies/") + kind + ".json").c_str(), at, yaw);
        enemy = o ? o->GetComponent<Enemy>() : nullptr;
        EXPECT_NE(enemy, nullptr);
        if (enemy) {
            // Events are logged in the order they fire, so a test can check their sequence as well
            // as their number.
            enemy->enemyEvents.OnPlayerSpotted.AddListener([this] { log.push_back("spotted"); });
            enemy->enemyEvents.OnPlayerScaped.AddListener([this] { log.push_back("scaped"); });
            enemy->enemyEvents.OnPlayerContact.AddListener([this] { log.push_back("contact"); });
            enemy->enemyEvents.OnDamage.AddListener([this] { log.push_back("damage"); });
            enemy->enemyEvents.OnDie.AddListener([this] { log.push_back("die"); });
        }
        return enemy;
    }
    // The player's middle `d` away from the enemy's along z, on the floor.
    void PlacePlayer(float d) {
        player->velocity = {};
        player->transform().SetPosition({0, 1.01f, enemy->position().z + d});
    }
    int Count(const char* what) const { return static_cast<int>(std::count(log.begin(), log.end(), what)); }
    EnemyStats& enemyStats() { return *enemy->stats()->current(); }

    Enemy* enemy = nullptr;
    std::vector<std::string> log;
};

TEST_F(EnemyScene, SpotsWithinSpotRangeKeepsTrackWithinViewRangeAndLosesTheDead) {
    SpawnEnemy("Chaser", {0, 0.71f, 20});
    SpawnPlayer({0, 1.01f, 0});
    Frames(2);
    enemyStats().followTopSpeed = 0;  // it stands where it is, so distances are the ones set here
    auto* states = enemy->states();
    // The cases run in order on one enemy, each starting from what the last one left: 7.9 counts
    // as seen only because 5.4 came before it, and 6 stays unseen after 8.2 broke the sight. Less
    // half a unit of capsule, 5.4 leaves 4.9 and 5.6 leaves 5.1.
    struct Case {
        float distance;
        bool spotted;
        const char* why;
    };
    // The spot range reaches the player's capsule, half a unit around its middle.
    for (const Case c : {Case{6, false, "beyond the spot range"}, Case{5.6f, false, "its capsule just beyond it"},
                         Case{5.4f, true, "its capsule just within it"}, Case{7.9f, true, "kept within the view range"},
                         Case{-7.9f, true, "from behind too"}, Case{8.2f, false, "got away"},
                         Case{6, false, "not spotted again from beyond the spot range"},
                         Case{4, true, "spotted again"}}) {
        SCOPED_TRACE(c.why);
        PlacePlayer(c.distance);
        Frames(2);
        EXPECT_EQ(enemy->player() == player, c.spotted);
        EXPECT_EQ(states->index(), c.spotted ? 1 : 0) << "its authored events switch it to the chase and back";
    }
    // Spotted at 5.4 and again at 4, lost once at 8.2; moving to 7.9 and -7.9 in between raises
    // nothing.
    EXPECT_EQ(Count("spotted"), 2);
    EXPECT_EQ(Count("scaped"), 1);
    player->health()->Set(0);
    Frames(1);
    EXPECT_EQ(enemy->player(), nullptr) << "a dead player gets away at once";
    EXPECT_EQ(Count("scaped"), 2);
    EXPECT_EQ(Count("spotted"), 2) << "and is not spotted again";
}

TEST_F(EnemyScene, ContactHurtsFromEverySideButNotFromAbove) {
    struct Case {
        const char* side;
        Vector3 offset;
        bool hurts;
    };
    // Offsets apply after a lift of 0.4, which brings the walker's 0.61 to the player's standing
    // height of 1.01, so the side cases meet at floor level.
    for (const Case c : {Case{"front", {0, 0, 1.1f}, true}, Case{"back", {0, 0, -1.1f}, true},
                         Case{"left", {-1.1f, 0, 0}, true}, Case{"right", {1.1f, 0, 0}, true},
                         Case{"standing on it", {0, 1.21f, 0}, false}, Case{"out of reach", {0, 0, 1.4f}, false}}) {
        SCOPED_TRACE(c.side);
        // A new scene for each case keeps lost health and recoil out of the next one; the log is a
        // fixture member and has to be cleared separately.
        SetUp();
        log.clear();
        SpawnEnemy("Walker", {0, 0.61f, 10});
        SpawnPlayer({0, 1.01f, 0});
        Frames(2);
        player->transform().SetPosition(enemy->position() + Vector3{0, 0.4f, 0} + c.offset);
        Frames(1);
        EXPECT_EQ(player->health()->current(), c.hurts ? 2 : 3);
        EXPECT_EQ(Count("contact"), c.hurts ? 1 : 0);
        if (c.hurts) {
            // It recoils backwards (the walker faces +z) at the push-back force; the player is not pushed here.
            EXPECT_NEAR(enemy->velocity.z, -enemyStats().contactPushBackForce, 1e-3f);
            // The recoil follows the enemy's own facing, not the side of the contact, so the left
            // and right cases leave no sideways speed either.
            EXPECT_NEAR(enemy->velocity.x, 0, 1e-3f);
        }
    }
}

TEST_F(EnemyScene, DamageDuringRecoveryIsIgnoredAndTheLastBlowKills) {
    SpawnEnemy("Walker", {0, 0.61f, 10});
    Frames(2);
    // With two points the first blow leaves it alive, so the cool-down can be told apart from
    // death.
    enemy->health()->max = 2;
    enemy->health()->Set(2);
    enemy->ApplyDamage(1);
    enemy->ApplyDamage(1);
    EXPECT_EQ(enemy->health()->current(), 1) << "the second blow fell into the cool-down";
    EXPECT_EQ(log, (std::vector<std::string>{"damage"}));
    Seconds(0.3);
    enemy->ApplyDamage(1);
    EXPECT_EQ(log, (std::vector<std::string>{"damage", "damage", "die"}));
    EXPECT_FALSE(enemy->controller()->enabled()) << "dead: its whole update stops";
    EXPECT_FALSE(enemy->transform().Find("Model")->sceneObject().activeSelf()) << "its authored death hides the model";
    // The same wait let the previous blow through, so it is death, not the cool-down, that stops
    // the next one.
    Seconds(0.3);
    enemy->ApplyDamage(1);
    EXPECT_EQ(Count("damage"), 2) << "later blows are ignored";
    const Vector3 at = enemy->transform().position();
    Frames(30);
    EXPECT_EQ(enemy->transform().position(), at) << "it neither moves nor falls";
}

TEST_F(EnemyScene, ItsAnimatorFollowsItsMotionAndHealthAndItCriesOnceAsItDies) {
    SpawnEnemy("Chaser", {0, 0.71f, 4});
    SpawnPlayer({0, 1.01f, 0});
    Frames(1);
    // With contact attacks off, a recoil cannot disturb the run being measured.
    enemyStats().canAttackOnContact = false;
    Frames(20);
    auto* animator = enemy->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_NEAR(animator->GetFloat("Lateral Speed"), enemy->lateralVelocity().magnitude(), 1e-5f);
    EXPECT_GT(animator->GetFloat("Lateral Speed"), 1) << "running at the player";
    EXPECT_EQ(animator->GetFloat("Vertical Speed"), enemy->velocity.y);
    EXPECT_EQ(animator->GetInteger("Health"), 1);
    auto* audio = enemy->GetComponent<engine::AudioSource>();
    const uint64_t shots = audio->oneShotCount();
    enemy->ApplyDamage(1);
    Frames(1);
    EXPECT_EQ(animator->GetInteger("Health"), 0);
    EXPECT_EQ(audio->oneShotCount(), shots + 1) << "the death cry";
    // Waits longer than the 0.3 s that outlasts the walker's cool-down above, so that the silence
    // comes from its being dead already.
    Seconds(0.5);
    enemy->ApplyDamage(1);
    EXPECT_EQ(audio->oneShotCount(), shots + 1) << "once";
}

TEST_F(EnemyScene, DiesToAStompASpinAndAThrownBox) {
    struct Case {
        const char* how;
        float enemyZ;
    };
    // At 1.4 the walker is beyond touching distance, as the contact test shows, yet within reach
    // of the spin.
    for (const Case c : {Case{"stomp", 3}, Case{"spin", 1.4f}, Case{"thrown box", 4}}) {
        SCOPED_TRACE(c.how);
        SetUp();
        log.clear();
        SpawnPlayer({0, 1.01f, 0});
        SpawnEnemy("Walker", {0, 0.61f, c.enemyZ});
        Frames(3);
        const std::string how = c.how;
        if (how == "stomp") {
            // From above its head, in the air.
            player->transform().SetPosition({0, 4.5f, c.enemyZ});
            Frames(2);
            Tap(k_stomp);
        } else if (how == "spin") {
            Tap(k_spin);
        } else {
            engine::SceneObject* box = Spawn("prefabs/gadgets/Box.json", {0, 1, 1.5f});
            Frames(2);
            auto* pickable = box->GetComponent<Pickable>();
            // No holder is given; the box is unparented and placed at z 2, then released along +z
            // towards the walker, which spawned at z 4.
            pickable->PickUp(nullptr);
            pickable->transform().SetParent(nullptr);
            pickable->transform().SetPosition({0, 0.9f, 2});
            pickable->Release({0, 0, 1}, 12);
        }
        // Allows 120 frames, two seconds, for the blow to land; a failure here ends the whole
        // test, including the remaining cases.
        ASSERT_TRUE(FramesUntil([&] { return enemy->health()->isEmpty(); }, 120));
        EXPECT_EQ(Count("die"), 1);
        // Half a second more, so that a late contact would show in the player's health.
        Frames(30);
        EXPECT_EQ(player->health()->current(), 3) << "the player is not hurt by the enemy it kills";
    }
}

TEST_F(EnemyScene, AChaseWithoutAPlayerBrakesAndKeepsToTheGround) {
    SpawnEnemy("Chaser", {0, 2, 20});
    Frames(2);
    ASSERT_EQ(enemy->player(), nullptr);
    // Switched by hand, since there is no player to spot and so no event to start the chase.
    enemy->states()->Change<FollowEnemyState>();
    enemy->velocity = {3, 0, 0};
    // One second has to cover both the drop from y 2 and the braking from a speed of 3.
    Frames(60);
    EXPECT_TRUE(enemy->states()->IsCurrentOfType<FollowEnemyState>());
    EXPECT_EQ(enemy->lateralVelocity(), Vector3::zero()) << "braked to a stop";
    EXPECT_TRUE(enemy->isGrounded()) << "fell to the floor and stays on it";
    EXPECT_NEAR(enemy->transform().position().y, 0.7f + 0.005f, 0.02f);
}

TEST_F(EnemyScene, AChaserRunsAtThePlayerButStandsStillUnderIt) {
    SpawnEnemy("Chaser", {0, 0.71f, 4});
    SpawnPlayer({0, 1.01f, 0});
    Frames(3);
    ASSERT_EQ(enemy->player(), player);
    // It spawns facing +z with the player behind it at z 0, so it has to turn round: its forward z
    // goes from 1 to below -0.9.
    Frames(20);
    EXPECT_LT(enemy->velocity.z, -1) << "towards the player";
    EXPECT_LT(enemy->transform().forward().z, -0.9f) << "and facing it";
    // Straight above: no horizontal direction to run in.
    enemy->velocity = {};
    // The velocity was just zeroed and recoil is now ruled out, so any lateral speed after the
    // frame would come from the chase itself.
    enemyStats().canAttackOnContact = false;
    player->transform().SetPosition(enemy->transform().position() + Vector3{0, 1.8f, 0});
    Frames(1);
    EXPECT_EQ(enemy->lateralVelocity(), Vector3::zero());
    EXPECT_LT(enemy->velocity.y, 0) << "still snapping to the ground";
}

}  // namespace
