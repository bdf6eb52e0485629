// The order of callbacks within one step, and pairs that sleep: what they keep hearing, what ends them.

#include "PhysicsTestSupport.h"

#include <gmock/gmock.h>

namespace {

using namespace physics_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float k_step = 0.02f;

class ContactOrder : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_step);
    }
    Runtime rt;
};

// One step in which a pair ends because a collider left the world, one stops touching, one begins and
// one goes on. The zones are made so that the pair table's own order (by creation) is the reverse of the
// callbacks' order: a step that sent them in table order, or stays before enters, would show here.
TEST_F(ContactOrder, WithinOneStepExitsOfLeftCollidersThenExitsThenEntersThenStays) {
    Box(rt, "Staying", {0, 1, 0}, {8, 2, 2}, true);
    Box(rt, "Entering", {1.5f, 1, 0}, {1, 2, 2}, true);
    Box(rt, "Leaving", {-1.5f, 1, 0}, {1, 2, 2}, true);
    auto& gone = Box(rt, "Gone", {-1.5f, 1, 0}, {1, 2, 2}, true);
    auto& player = Controller(rt, "Player", {-1.5f, 0, 0});
    player.sceneObject().AddComponent<Recorder>();
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Player.TriggerEnter(Staying)", "Player.TriggerEnter(Leaving)",
                                           "Player.TriggerEnter(Gone)"));

    gone.SetEnabled(false);
    player.transform().SetPosition({1.5f, 0, 0});
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Player.TriggerExit(Gone)", "Player.TriggerExit(Leaving)",
                                           "Player.TriggerEnter(Entering)", "Player.TriggerStay(Staying)"));
}

// A box comes to rest and falls asleep; its pair with the ground goes on as it was.
class SleepingPairs : public ContactOrder {
protected:
    void SetUp() override {
        ContactOrder::SetUp();
        ground = &Box(rt, "Ground", {0, -0.5f, 0}, {20, 1, 20});
        auto& o = rt.CreateObject("Crate");
        o.transform().SetPosition({0, 0.6f, 0});
        o.AddComponent<BoxCollider>().size = {1, 1, 1};
        body = &o.AddComponent<Rigidbody>();
        recorder = &o.AddComponent<Recorder>();
        Steps(200);
        ASSERT_TRUE(body->IsSleeping());
        TakeJournal();
        recorder->collisions.clear();
    }
    BoxCollider* ground = nullptr;
    Rigidbody* body = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(SleepingPairs, KeepTheirStayWithTheContactsTheyRestOn) {
    Steps(3);
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionStay(Ground)", "Crate.CollisionStay(Ground)",
                                           "Crate.CollisionStay(Ground)"));
    ASSERT_EQ(recorder->collisions.size(), 3u);
    const Collision& c = recorder->collisions.back();
    EXPECT_EQ(c.collider, ground);
    ASSERT_EQ(c.contactCount, 4) << "a face resting on a face";
    for (int i = 0; i < c.contactCount; ++i) {
        EXPECT_NEAR(c.contacts[i].point.y, 0, 0.02f);
        EXPECT_NEAR(c.contacts[i].normal.y, 1, 1e-3f);
    }
    EXPECT_EQ(c.relativeVelocity, Vector3::zero()) << "an asleep body does not move";
    EXPECT_EQ(PhysicsWorld::Get().pairCount(), 1u);
}

TEST_F(SleepingPairs, AComponentAddedLaterHearsThem) {
    recorder->SetEnabled(false);
    Steps(2);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    recorder->SetEnabled(true);
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionStay(Ground)"));

    // With no component left that takes the callbacks, then one made on the other side.
    Destroy(recorder);  // at the end of the frame
    Steps(1);
    TakeJournal();
    Steps(3);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    ground->sceneObject().AddComponent<Recorder>();
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Ground.CollisionStay(Crate)"));
}

TEST_F(SleepingPairs, EndWhenTheGroundMovesAwayOrLeaves) {
    ground->transform().SetPosition({0, -3, 0});  // a teleport wakes what rests on it
    Steps(1);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionExit(Ground)"));
    Steps(150);
    ASSERT_TRUE(body->IsSleeping());
    EXPECT_NEAR(body->transform().position().y, -2.0f, 0.05f) << "it fell onto the ground where it went";
    TakeJournal();
    ground->SetEnabled(false);
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionExit(Ground)"));
    EXPECT_EQ(PhysicsWorld::Get().pairCount(), 0u);
    Steps(20);
    EXPECT_LT(body->transform().position().y, -2.5f) << "with nothing under it, it falls";
}

// Bullet drops a collider's contact state when it is rebuilt: what the table says afterwards is read
// afresh, never an old record kept because both sides slept.
TEST_F(SleepingPairs, AreReadAfreshWhenAColliderIsRebuilt) {
    // A second collider on the body rebuilds its compound, which wakes it.
    auto& extra = body->sceneObject().AddComponent<SphereCollider>();
    extra.radius = 0.2f;
    extra.center = {0, 5, 0};
    Steps(1);
    EXPECT_FALSE(body->IsSleeping());
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionStay(Ground)"));
    Steps(200);
    ASSERT_TRUE(body->IsSleeping());
    TakeJournal();

    // An edited static collider is rebuilt without waking what sleeps on it: Bullet has no contact for
    // the two until one of them moves.
    ground->size = {21, 1, 21};
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionExit(Ground)"));
    Steps(2);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    body->WakeUp();
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Crate.CollisionEnter(Ground)"));
}

}  // namespace
