/*
 * Checks how rigid bodies move, collide, sleep and report contacts when stepped at a fixed rate.
 * The fixture runs whole frames of one step each, so expected velocities and positions can be
 * computed step by step. Tests set fields or call a body's methods, step, and then read the
 * Transform that the simulation wrote back. Recorder components add a line for each callback to a
 * journal shared by all tests, which is why it is cleared before each one. Fields of a body take
 * effect at the next step, so several tests take one step after setting them up and before
 * measuring.
 */
#include "PhysicsTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gmock/gmock.h>

namespace {

using namespace physics_test;
using ::testing::ElementsAre;

// The length of each frame. The formulas below count on one physics step per frame of this length.
constexpr float k_step = 0.02f;

class Bodies : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_step);
    }
    // The collider goes on before the body, and the rest keeps its defaults, gravity included.
    // Returning the object lets a test add a Recorder or fetch the body.
    SceneObject& Ball(const char* name, Vector3 at, float radius = 0.5f) {
        auto& o = rt.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<SphereCollider>().radius = radius;
        o.AddComponent<Rigidbody>();
        return o;
    }
    Runtime rt;
};

TEST_F(Bodies, FallRestAndWriteTheirPoseBackWithCollisionCallbacksOnBothSides) {
    auto& ground = Box(rt, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.sceneObject().AddComponent<Recorder>();
    auto& ball = Ball("Ball", {0, 5, 0});
    auto& recorder = ball.AddComponent<Recorder>();
    auto& body = *ball.GetComponent<Rigidbody>();

    Steps(25);  // half a second of free fall, integrated step by step
    // Each step updates the velocity first and then moves by the new velocity, so the fall is g
    // dt^2 (1 + 2 + ... + 25) = 9.81 * 0.0004 * 325, about 1.275. The continuous formula gives
    // 1.226, which is outside the tolerance.
    EXPECT_NEAR(ball.transform().position().y, 5 - 9.81f * k_step * k_step * 25 * 26 / 2, 1e-3f);
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.5f, 1e-3f);
    EXPECT_TRUE(Journal().empty());

    Steps(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.velocity().magnitude(), 0, 0.05f);
    // An exact comparison: the Transform has to hold the very pose the body reports, not one near
    // it.
    EXPECT_EQ(ball.transform().position(), body.position());
    const Lines j = TakeJournal();
    // Stay lines go on for as long as the ball rests, so only the first four have a known content.
    ASSERT_GE(j.size(), 4u);
    EXPECT_THAT((Lines{j.begin(), j.begin() + 4}), ElementsAre("Ground.CollisionEnter(Ball)", "Ball.CollisionEnter(Ground)",
                                                               "Ground.CollisionStay(Ball)", "Ball.CollisionStay(Ground)"));
    const Collision& enter = recorder.collisions.front();
    EXPECT_EQ(enter.collider, &ground);
    EXPECT_EQ(enter.thisCollider, ball.GetComponent<SphereCollider>());
    // The ground has no Rigidbody, so the ball's side sees a null body, while the ground's side,
    // checked below, gets the ball's.
    EXPECT_EQ(enter.rigidbody, nullptr);
    ASSERT_GE(enter.contactCount, 1);
    EXPECT_NEAR(enter.contacts[0].normal.y, 1, 1e-3f) << "from the ground toward the ball";
    EXPECT_NEAR(enter.contacts[0].point.y, 0, 0.1f) << "where the ball met the ground, at about 0.2 per step";
    EXPECT_NEAR(enter.contacts[0].point.x, 0, 1e-3f);
    // The ball falls about 4.5 before it touches, which gives roughly sqrt(2 * 9.81 * 4.5) = 9.4.
    // The value is positive because the ball's own downward velocity is subtracted.
    EXPECT_GT(enter.relativeVelocity.y, 9.0f) << "the ground's velocity minus the falling ball's";
    EXPECT_GT(enter.impulse.y, 0.0f);
    const Collision& groundSide = ground.sceneObject().GetComponent<Recorder>()->collisions.front();
    EXPECT_EQ(groundSide.rigidbody, &body);
    // The same contact seen from the ground: the normal runs from the other collider toward the
    // receiver, so its sign flips.
    EXPECT_NEAR(groundSide.contacts[0].normal.y, -1, 1e-3f);

    ball.transform().SetPosition({0, 3, 0});  // a teleport lifts it off
    recorder.collisions.clear();
    Steps(1);
    EXPECT_THAT(TakeJournal(), ElementsAre("Ground.CollisionExit(Ball)", "Ball.CollisionExit(Ground)"));
    // Once the two are apart there are no contact points left to report.
    EXPECT_EQ(recorder.collisions.back().contactCount, 0);
    EXPECT_LT(ball.transform().position().y, 3.0f);
}

// The same push of 4 on a mass of 2. Force gives 4 / 2 * 0.02 = 0.04 and Acceleration, which
// leaves out the mass, 4 * 0.02 = 0.08. Impulse gives 2 and VelocityChange 4, both at once and
// without the time step.
TEST_F(Bodies, ForceModesChangeVelocityByMassAndTime) {
    struct Case {
        ForceMode mode;
        float atOnce;     // velocity right after the call
        float afterStep;  // after one step of 0.02 s
    } cases[] = {
        {ForceMode::Force, 0, 4 / 2.0f * k_step},
        {ForceMode::Acceleration, 0, 4 * k_step},
        {ForceMode::Impulse, 4 / 2.0f, 4 / 2.0f},
        {ForceMode::VelocityChange, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto& o = Ball("Body", {0, 0, 0});
        auto& body = *o.GetComponent<Rigidbody>();
        body.mass = 2;
        body.useGravity = false;
        // Lets the mass and the gravity setting reach the simulation before the push; the impulse
        // below would otherwise be divided by the wrong mass.
        Steps(1);
        body.AddForce({0, 0, 4}, c.mode);
        EXPECT_NEAR(body.velocity().z, c.atOnce, 1e-5f);
        Steps(1);
        EXPECT_NEAR(body.velocity().z, c.afterStep, 1e-5f);
        // The step moves the body by the velocity it has just updated, so even a Force shows in
        // the position after a single step.
        EXPECT_NEAR(o.transform().position().z, c.afterStep * k_step, 1e-5f);
        Destroy(o);
        // Carries out the destruction before the next round puts a new ball in the same place,
        // where the two would push each other apart.
        Steps(1);
    }
    // Torque: a sphere of mass 2 and radius 0.5 has the inertia 0.4 m r^2 = 0.2 about every axis.
    auto& o = Ball("Spinner", {0, 0, 0});
    auto& body = *o.GetComponent<Rigidbody>();
    body.mass = 2;
    body.useGravity = false;
    // Any angular drag would take a little off the speeds below, which are compared to within
    // 1e-4.
    body.angularDrag = 0;
    Steps(1);
    body.AddTorque({0, 1, 0}, ForceMode::Impulse);
    // An angular impulse of 1 divided by the inertia of 0.2 gives 5 at once.
    EXPECT_NEAR(body.angularVelocity().y, 5, 1e-4f);
    body.AddTorque({0, -5, 0}, ForceMode::VelocityChange);
    body.AddTorque({0, 1, 0}, ForceMode::Acceleration);
    Steps(1);
    // The velocity change of -5 cancels the spin, so what remains is the acceleration of 1 over
    // one step, 0.02.
    EXPECT_NEAR(body.angularVelocity().y, k_step, 1e-4f);
}

TEST_F(Bodies, FieldsApplyAtTheNextStep) {
    auto& o = Ball("Body", {0, 0, 0});
    auto& body = *o.GetComponent<Rigidbody>();
    body.useGravity = false;
    body.drag = 1;
    body.SetVelocity({10, 0, 0});
    Steps(50);
    // That is 10 / 1.02^50, about 3.72. Gravity is off, and the x axis has nothing else acting on
    // it.
    EXPECT_NEAR(body.velocity().x, 10 / std::pow(1 + k_step, 50.0f), 1e-3f) << "v / (1 + drag dt) per step";

    body.freezeRotation = true;
    // Given after the freeze was set but before a step has applied it, so the step has to discard
    // a spin that is already there.
    body.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_EQ(body.angularVelocity(), Vector3::zero());
    EXPECT_EQ(o.transform().rotation(), Quaternion::identity());

    body.drag = 0;
    body.useGravity = true;
    // Clears what is left of the sideways motion, so the next step shows gravity alone: 9.81 *
    // 0.02, about 0.196 downward.
    body.SetVelocity({});
    Steps(1);
    EXPECT_NEAR(body.velocity().y, -9.81f * k_step, 1e-4f);
    body.isKinematic = true;
    Steps(5);
    EXPECT_EQ(body.velocity(), Vector3::zero());
    // Read only after the body has been kinematic for a few steps, so it is the height to be held
    // and must then stay equal bit for bit.
    const float y = o.transform().position().y;
    Steps(5);
    EXPECT_EQ(o.transform().position().y, y) << "kinematic: gravity no longer moves it";
}

TEST_F(Bodies, KinematicMovesReachTheirTargetAndPushWhatIsInTheWay) {
    Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    // The box's front is at x = -1.5 and the ball's near side at -0.5, so the box closes a gap of
    // 1 before it starts to push.
    auto& pusher = Box(rt, "Pusher", {-2, 0.5f, 0}, {1, 1, 3});
    auto& body = pusher.sceneObject().AddComponent<Rigidbody>();
    body.isKinematic = true;
    auto& ball = Ball("Ball", {0, 0.5f, 0});
    Steps(5);
    for (int i = 1; i <= 50; ++i) {
        // Moves 0.06 per step, that is 3 units per second, and ends at x = 1. Its front is then at
        // 1.5, with the ball ahead of it.
        const Vector3 target{-2 + 3.0f * static_cast<float>(i) * k_step, 0.5f, 0};
        body.MovePosition(target);
        body.MoveRotation(Quaternion::identity());
        Steps(1);
        // A kinematic body has to be at its target after the very next step, whatever it pushes.
        // ASSERT stops at the first step that lags, since the later ones would follow from it.
        ASSERT_NEAR(Vector3::Distance(pusher.transform().position(), target), 0, 1e-4f) << "step " << i;
    }
    EXPECT_GT(ball.transform().position().x, 1.0f) << "pushed ahead of the box";
    EXPECT_GT(ball.GetComponent<Rigidbody>()->velocity().x, 1.0f);
}

TEST_F(Bodies, TeleportingDisablingAndSleeping) {
    auto& ground = Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    auto& ball = Ball("Ball", {0, 5, 0});
    auto& body = *ball.GetComponent<Rigidbody>();
    Steps(10);
    ball.transform().SetPosition({10, 5, 0});
    Steps(1);
    EXPECT_EQ(ball.transform().position().x, 10);
    EXPECT_LT(ball.transform().position().y, 5.0f);
    // Eleven steps of gravity add up to about 2.16 by now; had the teleport reset the velocity,
    // one step would leave only 0.196.
    EXPECT_LT(body.velocity().y, -1.0f) << "a teleport keeps the velocity";

    // Without its body the collider is static where it is, and queries still see it.
    body.SetEnabled(false);
    const Vector3 held = ball.transform().position();
    Steps(10);
    EXPECT_EQ(ball.transform().position(), held);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(held + Vector3{0, 3, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, ball.GetComponent<SphereCollider>());
    // The collider is still attached to the same object, but a disabled body does not count as its
    // owner.
    EXPECT_EQ(hit.rigidbody(), nullptr);
    body.SetEnabled(true);
    Steps(1);
    EXPECT_LT(ball.transform().position().y, held.y) << "falling again, with the velocity it had";
    // `hit` is from the query made while the body was off. Its collider now names the body again,
    // so the link is restored when the body is enabled.
    EXPECT_EQ(hit.collider->attachedRigidbody(), &body);

    // Five seconds, enough to land and then lie still until it falls asleep.
    Steps(250);
    EXPECT_TRUE(body.IsSleeping());
    body.AddForce({0, 500, 0});
    // Checked before any step: the call itself has to wake the body, or the force would be lost on
    // a sleeping one.
    EXPECT_FALSE(body.IsSleeping());
    Steps(1);
    EXPECT_GT(ball.transform().position().y, 0.5f);
    (void)ground;
}

TEST_F(Bodies, ChildCollidersFormOneBodyAroundItsCentreOfMass) {
    Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    // A dumbbell: two balls on child objects, the body's own object empty of colliders.
    auto& bell = rt.CreateObject("Bell");
    bell.transform().SetPosition({0, 3, 0});
    for (float x : {-1.0f, 1.0f}) {
        auto& end = rt.CreateObject("End", &bell.transform());
        end.transform().SetLocalPosition({x, 0, 0});
        end.AddComponent<SphereCollider>().radius = 0.5f;
    }
    // Added after its children, so it has to gather the colliders that are already below it. The
    // next two checks run before any step.
    auto& body = bell.AddComponent<Rigidbody>();
    EXPECT_EQ(body.colliders().size(), 2u);
    // Two equal balls at x = -1 and 1 balance halfway between them, at the object's own position.
    EXPECT_NEAR(Vector3::Distance(body.worldCenterOfMass(), {0, 3, 0}), 0, 1e-5f);
    Steps(150);
    EXPECT_NEAR(bell.transform().position().y, 0.5f, 0.02f) << "resting on both balls";
    EXPECT_NEAR(Quaternion::Angle(bell.transform().rotation(), Quaternion::identity()), 0, 1.0f);

    // A crate whose box sits above its pivot rests with the pivot on the ground, upright.
    auto& crate = rt.CreateObject("Crate");
    crate.transform().SetPosition({5, 2, 0});
    // Lifts the box by half its height, so its underside is level with the pivot and its centre of
    // mass is 0.5 above it, at 2.5 for a pivot at 2.
    crate.AddComponent<BoxCollider>().center = {0, 0.5f, 0};
    auto& crateBody = crate.AddComponent<Rigidbody>();
    EXPECT_NEAR(Vector3::Distance(crateBody.worldCenterOfMass(), {5, 2.5f, 0}), 0, 1e-5f);
    Steps(150);
    // The pivot ends on the ground, not the centre of mass: the pose written back has to take off
    // the offset between the two.
    EXPECT_NEAR(crate.transform().position().y, 0, 0.02f);
    EXPECT_NEAR(Quaternion::Angle(crate.transform().rotation(), Quaternion::identity()), 0, 1.0f);
}

TEST_F(Bodies, BodiesMeetControllersAsKinematicSolids) {
    Box(rt, "Ground", {0, -0.5f, 0}, {40, 1, 40});
    auto& player = Controller(rt, "Player", {0, 0.08f, 0});
    player.sceneObject().AddComponent<Recorder>();
    // Dropped exactly over the controller's axis, so that it can come to rest on the rounded head
    // and not roll off.
    auto& ball = Ball("Ball", {0, 4, 0}, 0.3f);
    ball.AddComponent<Recorder>();
    Steps(100);
    // The controller stands at 0.08 and is 2 high, so its head is at 2.08 and the ball's centre
    // one radius above that.
    EXPECT_NEAR(ball.transform().position().y, 2.08f + 0.3f, 0.03f) << "resting on the controller's head";
    const Lines j = TakeJournal();
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[0], "Player.CollisionEnter(Ball)");
    EXPECT_EQ(j[1], "Ball.CollisionEnter(Player)");
}

// Bodies landing one after another each add a touching pair: the pair table's lists have room made
// together at the first step, not grown one by one as the pairs come.
TEST_F(Bodies, PairsComingOneByOneAllocateNothing) {
    Box(rt, "Ground", {0, -0.5f, 0}, {60, 1, 10});
    // Each ball starts 0.4 higher than the one before, so they land at different steps. They are
    // 2.4 apart and do not touch each other, and the outermost, at x = 27.6, is still over the
    // ground.
    for (int i = 0; i < 24; ++i) Ball("Ball", {-27.6f + 2.4f * static_cast<float>(i), 1.0f + 0.4f * static_cast<float>(i), 0});
    // The step that makes the room has to come before the counter starts, as its allocations are
    // expected.
    Steps(1);
    test_support::AllocationCounter counter;
    // The highest ball falls 9.7, which takes about 1.4 s or 70 steps, so all of them land while
    // allocations are counted.
    Steps(150);
    EXPECT_EQ(counter.count(), 0u);
    // Collected after the count has been read, because filling this vector allocates too.
    std::vector<Rigidbody*> bodies;
    rt.FindObjectsOfType(bodies);
    // Guards the check above: without landings there would be no new pairs, and a count of zero
    // would prove nothing.
    for (const Rigidbody* b : bodies) EXPECT_LT(b->transform().position().y, 0.6f) << "every ball has landed";
}

}  // namespace
