/*
 * These tests step a Runtime one short frame at a time and compare the trigger callbacks heard by
 * Recorder components with the exact lines expected. Recorders write to one journal shared by all
 * objects, so its order shows who hears first. TakeJournal hands over the lines and empties the
 * journal, and the tests call it to drop the lines of their setup before the change they check.
 * The pairs are worked out in physics steps, so most changes to a collider or an object show only
 * after the next step.
 */
#include "PhysicsTestSupport.h"

#include "engine/core/Time.h"

#include <gmock/gmock.h>

namespace {

using namespace physics_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Consecutive equal lines become one, with "xN" when repeated: the shape of a run of callbacks.
Lines Collapse(const Lines& in) {
    Lines out;
    // Each pass takes one run: j stops at the first line that differs from in[i], so {"A", "A",
    // "A", "B"} gives {"A x3", "B"}. Equal lines that are not neighbours stay apart, which keeps
    // the order of events visible.
    for (size_t i = 0; i < in.size();) {
        size_t j = i;
        while (j < in.size() && in[j] == in[i]) ++j;
        out.push_back(j - i > 1 ? in[i] + " x" + std::to_string(j - i) : in[i]);
        i = j;
    }
    return out;
}

// The lines one receiver got.
Lines Of(const Lines& in, const std::string& receiver) {
    Lines out;
    // The dot is part of the prefix, so asking for "Zone" does not also pick up a receiver whose
    // name merely begins with it.
    for (const auto& l : in)
        if (l.rfind(receiver + ".", 0) == 0) out.push_back(l);
    return out;
}

class Triggers : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // The time scale is set through a static call and outlives the fixture, so a test that leaves
    // it at 0 would stop the physics of the tests after it.
    void TearDown() override { Time::SetTimeScale(1); }

    // A zone trigger on the ground and a player standing `x` from it.
    CharacterController& Scene(float playerX) {
        // The ground's top face is at y = 0. The zone spans x from -1 to 1 and y from 0 to 2, so
        // playerX = 0 starts inside it and -3 starts outside.
        Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 10});
        auto& zone = Box(rt, "Zone", {0, 1, 0}, {2, 2, 2}, true);
        zone.sceneObject().AddComponent<Recorder>();
        auto& player = Controller(rt, "Player", {playerX, 0.08f, 0});
        player.sceneObject().AddComponent<Recorder>();
        return player;
    }
    // Frames of one physics step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(0.02f);
    }
    Runtime rt;
};

TEST_F(Triggers, ControllerWalkingThroughReportsEnterStaysThenExitToBothSidesInTheSameStep) {
    auto& player = Scene(-3);
    Walk walk{player, rt};
    for (int i = 0; i < 120; ++i) walk.Frame({5, 0, 0});  // x from -3 to 7: in and out of the zone
    const Lines j = TakeJournal();
    // The zone ends at x = 1, so this makes sure the walk really went out at the far side before
    // the callbacks are judged.
    EXPECT_GT(player.transform().position().x, 6.0f);
    // The number of stays is left open, but " x" asks for at least two in a row. Exactly three
    // entries also means that no second enter or early exit broke the run.
    EXPECT_THAT(Collapse(Of(j, "Zone")), ElementsAre("Zone.TriggerEnter(Player)", ::testing::StartsWith("Zone.TriggerStay(Player) x"),
                                                     "Zone.TriggerExit(Player)"));
    // Each callback to the zone is followed at once by its mirror to the player.
    ASSERT_EQ(j.size() % 2, 0u);
    // The even size asserted above keeps j[i + 1] in range for the last pair.
    for (size_t i = 0; i < j.size(); i += 2) {
        SCOPED_TRACE(j[i]);
        // "Zone." is 5 characters long and '(' is at 17 in "Zone.TriggerEnter(Player)", so
        // substr(5, 12) is "TriggerEnter" and the mirror must be "Player.TriggerEnter(Zone)".
        EXPECT_EQ(j[i + 1], "Player." + j[i].substr(5, j[i].find('(') - 5) + "(Zone)");
    }
}

TEST_F(Triggers, RigidBodyFallingThroughATrigger) {
    auto& zone = Box(rt, "Zone", {0, 3, 0}, {4, 1, 4}, true);
    zone.sceneObject().AddComponent<Recorder>();
    auto& ball = rt.CreateObject("Ball");
    ball.transform().SetPosition({0, 6, 0});
    ball.AddComponent<SphereCollider>().radius = 0.25f;
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<Recorder>();
    // There is no ground here: 1.8 s of falling takes the ball from y = 6 through the zone, which
    // spans 2.5 to 3.5, and on below 0.
    Steps(90);
    EXPECT_LT(ball.transform().position().y, 0.0f);
    const Lines j = TakeJournal();
    // Each receiver is checked by itself, so this test does not fix which side hears first.
    EXPECT_THAT(Collapse(Of(j, "Zone")), ElementsAre("Zone.TriggerEnter(Ball)", ::testing::StartsWith("Zone.TriggerStay(Ball) x"),
                                                     "Zone.TriggerExit(Ball)"));
    EXPECT_THAT(Collapse(Of(j, "Ball")), ElementsAre("Ball.TriggerEnter(Zone)", ::testing::StartsWith("Ball.TriggerStay(Zone) x"),
                                                     "Ball.TriggerExit(Zone)"));
}

TEST_F(Triggers, DisablingOrDeactivatingMidOverlapSendsExitNextStepAndEnablingSendsEnterAgain) {
    auto& player = Scene(0);
    auto& zone = *rt.FindObjectByName("Zone")->GetComponent<BoxCollider>();
    Steps(3);
    // Drops the enter and stays of the first three steps, so that what follows comes from the
    // changes alone.
    TakeJournal();

    zone.SetEnabled(false);
    EXPECT_THAT(TakeJournal(), IsEmpty()) << "nothing until the next step";
    Steps(3);
    // Three steps ran but each side has one line: the exit is sent once, not repeated while the
    // zone stays disabled.
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerExit(Player)", "Player.TriggerExit(Zone)"));
    zone.SetEnabled(true);
    Steps(2);
    // The first step gives both enters and the second both stays.
    EXPECT_THAT(Collapse(TakeJournal()), ElementsAre("Zone.TriggerEnter(Player)", "Player.TriggerEnter(Zone)",
                                                     "Zone.TriggerStay(Player)", "Player.TriggerStay(Zone)"));

    // Disabled and enabled again before the next step: the pair still ends and begins.
    zone.SetEnabled(false);
    zone.SetEnabled(true);
    Steps(1);
    // A single step gives all four lines, with the exits of the old pair before the enters of the
    // new one.
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerExit(Player)", "Player.TriggerExit(Zone)",
                                           "Zone.TriggerEnter(Player)", "Player.TriggerEnter(Zone)"));

    // An inactive object hears nothing; the other side still gets its exit.
    player.sceneObject().SetActive(false);
    Steps(3);
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerExit(Player)"));
    player.sceneObject().SetActive(true);
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerEnter(Player)", "Player.TriggerEnter(Zone)"));

    // A destroyed collider cannot be named at the next step: its partner hears the end at the destruction.
    Destroy(player.sceneObject());
    Steps(1);
    // The first two lines are left open; the third must be the zone's exit, and no line to the
    // player may follow it.
    EXPECT_THAT(Collapse(TakeJournal()), ElementsAre(::testing::_, ::testing::_, "Zone.TriggerExit(Player)"));
    Steps(3);
    EXPECT_THAT(TakeJournal(), IsEmpty());
}

TEST_F(Triggers, TeleportedControllerLeavesAndEntersOnTheNextStep) {
    auto& player = Scene(0);
    // This zone spans x from 9 to 11, clear of the first one, so the jump to x = 10 ends one pair
    // and begins another in the same step.
    auto& far = Box(rt, "Far", {10, 1, 0}, {2, 2, 2}, true);
    far.sceneObject().AddComponent<Recorder>();
    Steps(2);
    TakeJournal();

    player.transform().SetPosition({10, 0.08f, 0});
    Steps(1);
    // Exits come before enters. Within each pair the order here matches creation: Zone was made
    // before Player, and Far after it, so Player hears first about Far.
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerExit(Player)", "Player.TriggerExit(Zone)",
                                           "Player.TriggerEnter(Far)", "Far.TriggerEnter(Player)"));
    player.transform().SetPosition({20, 0.08f, 0});
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Player.TriggerExit(Far)", "Far.TriggerExit(Player)"));
    // Out and back between two steps is no teleport as far as the pairs go.
    player.transform().SetPosition({0, 0.08f, 0});
    Steps(1);
    TakeJournal();
    player.transform().SetPosition({20, 0.08f, 0});
    player.transform().SetPosition({0, 0.08f, 0});
    Steps(1);
    // Overlaps are judged by where the controller is at the step, so the visit to x = 20 leaves no
    // trace and the old pair goes on with a stay.
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerStay(Player)", "Player.TriggerStay(Zone)"));
}

TEST_F(Triggers, PairsNeedABodyOrAControllerOnOneSide) {
    auto& a = Box(rt, "StaticA", {0, 0, 0}, {2, 2, 2}, true);
    a.sceneObject().AddComponent<Recorder>();
    auto& b = Box(rt, "StaticB", {1, 0, 0}, {2, 2, 2}, true);
    b.sceneObject().AddComponent<Recorder>();
    // This solid box overlaps StaticA, so the empty journal also covers a static trigger against a
    // static solid.
    auto& solid = Box(rt, "Solid", {0, -0.5f, 0.6f}, {1, 1, 1});
    solid.sceneObject().AddComponent<Recorder>();
    Steps(3);
    EXPECT_THAT(TakeJournal(), IsEmpty()) << "static triggers pair with nothing static";

    auto& mover = Box(rt, "Mover", {0, -0.5f, 0}, {1, 1, 1}, true);
    // A kinematic body is enough to form pairs, although nothing pushes it.
    mover.sceneObject().AddComponent<Rigidbody>().isKinematic = true;
    mover.sceneObject().AddComponent<Recorder>();
    Steps(1);
    const Lines j = TakeJournal();
    // Mover overlaps all three boxes, which makes three pairs with two sides each. The static
    // boxes still report nothing about one another, and the order is left open.
    EXPECT_THAT(j, ::testing::UnorderedElementsAre("StaticA.TriggerEnter(Mover)", "Mover.TriggerEnter(StaticA)",
                                                   "StaticB.TriggerEnter(Mover)", "Mover.TriggerEnter(StaticB)",
                                                   "Solid.TriggerEnter(Mover)", "Mover.TriggerEnter(Solid)"));
}

TEST_F(Triggers, NoCallbacksWhileTimeStands) {
    Scene(0);
    Time::SetTimeScale(0);
    Steps(10);
    EXPECT_THAT(TakeJournal(), IsEmpty());
    Time::SetTimeScale(1);
    Steps(1);
    // Getting an enter and not a stay shows that the ten frames at scale 0 did not begin the pair
    // silently.
    EXPECT_THAT(TakeJournal(), ElementsAre("Zone.TriggerEnter(Player)", "Player.TriggerEnter(Zone)"));
}

TEST_F(Triggers, CallbacksReachTheBodysObjectForACollidersOnItsChildren) {
    auto& zone = Box(rt, "Zone", {0, 0, 0}, {4, 4, 4}, true);
    (void)zone;
    auto& body = rt.CreateObject("Body");
    body.transform().SetPosition({0, 0, 0});
    body.AddComponent<Rigidbody>().isKinematic = true;
    body.AddComponent<Recorder>();
    // Hand has a collider but no Rigidbody of its own, so its collider belongs to the body on the
    // parent.
    auto& hand = rt.CreateObject("Hand", &body.transform());
    hand.AddComponent<SphereCollider>();
    hand.AddComponent<Recorder>();
    Steps(1);
    // The collider's own object hears first, then the object of its body. Zone has no Recorder, so
    // its side leaves no lines.
    EXPECT_THAT(TakeJournal(), ElementsAre("Hand.TriggerEnter(Zone)", "Body.TriggerEnter(Zone)"));
    EXPECT_EQ(hand.GetComponent<SphereCollider>()->attachedRigidbody(), body.GetComponent<Rigidbody>());
}

// Which objects hear a collider's callbacks is kept between steps: a listener added to the body's object
// later, or the body's object going away and coming back, must be seen at the next step.
TEST_F(Triggers, CallbacksReachTheBodysObjectAfterItChanges) {
    Box(rt, "Zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& body = rt.CreateObject("Body");
    body.AddComponent<Rigidbody>().isKinematic = true;
    auto& hand = rt.CreateObject("Hand", &body.transform());
    hand.AddComponent<SphereCollider>();
    // The pair must already be under way before the listener is added, or the test would not reach
    // the case of a kept list of listeners that has to change.
    Steps(2);
    EXPECT_THAT(TakeJournal(), IsEmpty()) << "nobody listens yet";
    body.AddComponent<Recorder>();
    Steps(1);
    // A stay, not an enter: a new listener joins the running pair and does not restart it.
    EXPECT_THAT(TakeJournal(), ElementsAre("Body.TriggerStay(Zone)"));

    // Hand is a child of Body, so its collider goes inactive too and the pair ends. That is why
    // coming back starts with an enter.
    body.SetActive(false);
    Steps(2);
    TakeJournal();
    body.SetActive(true);
    Steps(2);
    EXPECT_THAT(TakeJournal(), ElementsAre("Body.TriggerEnter(Zone)", "Body.TriggerStay(Zone)"));
}

}  // namespace
