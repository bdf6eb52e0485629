/*
 * Runs a Walker through real runtime frames in the fixture scenes "flat" and "course" and checks
 * where it ends up and which ground events it counted. Each test loads a scene, places the walker
 * through its transform, sets input, velocity or a jump request, and then advances time with
 * Frames. The walker reacts to placement and requests only when a frame runs, so assertions follow
 * a Frames call, except where a test calls a motion method directly. Bottom() measures the
 * capsule's lowest point, which is compared with the known surface heights.
 */
#include "MotionTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

using namespace engine;
using motion::Walker;

namespace {

// One frame's time in seconds. Frame counts below are durations in this unit: 60 frames are one
// second, 30 are half a second.
constexpr float k_dt = 1.0f / 60.0f;

// googletest builds a new fixture for each test, so the runtime, the scene and the walker's
// counters start afresh and tests can't affect each other through them.
class Motion : public ::testing::Test {
protected:
    // Fatal assertions return only from this helper, not from the test that called it. Asset
    // errors are reported even when the load succeeds, so a scene that loads with complaints still
    // fails the test.
    void Load(const char* scene) {
        std::vector<AssetError> errors;
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow(scene, errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        walker = rt.FindFirstObjectOfType<Walker>();
        ASSERT_NE(walker, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    SceneObject* Find(const char* name) { return rt.FindObjectByName(name); }
    // Height of the capsule's bottom.
    float Bottom() const { return walker->position().y - walker->height() * 0.5f; }

    // Owns the scene and with it the walker; the pointer below is only borrowed and is null until
    // Load has found one.
    Runtime rt{RuntimeOptions{STRIDE_FIXTURE_DIR "/motion"}};
    Walker* walker = nullptr;
};

TEST_F(Motion, StandsStillOnFlatGround) {
    Load("flat");
    Frames(60);
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_EQ(walker->groundExits, 0) << "starts grounded and stays so";
    EXPECT_LT(walker->velocity.y, 0) << "snapped to the ground every frame";
    EXPECT_NEAR(Bottom(), 0, 0.02f);
    EXPECT_EQ(walker->groundHit.collider, Find("ground")->GetComponent<Collider>());
}

TEST_F(Motion, FallsLandsJumpsAndLandsAgain) {
    Load("flat");
    walker->transform().SetPosition({0, 3, 0});
    Frames(1);
    EXPECT_FALSE(walker->isGrounded());
    EXPECT_EQ(walker->groundExits, 1) << "the first frame without ground runs a normal exit";
    // The exit happened in the frame just run, so the recorded ground time must equal the current
    // time.
    EXPECT_NEAR(walker->lastGroundTime(), Time::time(), 1e-6);
    Frames(60);
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_EQ(walker->groundEnters, 1);
    EXPECT_NEAR(Bottom(), 0, 0.02f);

    walker->jumpRequested = true;
    Frames(1);
    EXPECT_FALSE(walker->isGrounded()) << "rising always leaves the ground, even right above it";
    EXPECT_EQ(walker->groundExits, 2);
    float peak = 0;
    // Allows up to two seconds of flight. The i > 5 term keeps the loop running through its first
    // frames, so that a walker still close to the ground at take-off can't end the measurement
    // early.
    for (int i = 0; i < 120 && !(walker->isGrounded() && i > 5); ++i) {
        Frames(1);
        peak = std::max(peak, Bottom());
    }
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_EQ(walker->groundEnters, 2);
    // With a jump speed of 12 and gravity of 30 the peak is 144 / 60 = 2.4 units. The wide
    // tolerance leaves room for stepping the motion in whole frames.
    EXPECT_NEAR(peak, 12.0f * 12.0f / (2 * 30.0f), 0.3f) << "v²/2g";
}

TEST_F(Motion, WalksUpALowStepAndNotAHighOne) {
    Load("course");
    walker->input = {1, 0, 0};
    Frames(90);
    EXPECT_GT(walker->transform().position().x, 6.5f) << "walked onto and past the low step";

    // Same course, another lane at z = 10. The input is still set from the first walk, while the
    // velocity is cleared so that the speed gained there can't help against the higher step.
    walker->transform().SetPosition({0, 0, 10});
    walker->velocity = {};
    Frames(90);
    // The bound is 3.55: 0.5 units short of x = 4, plus 0.05 of tolerance.
    EXPECT_LT(walker->transform().position().x, 4.0f - 0.5f + 0.05f) << "stopped by the step above the step offset";
    EXPECT_TRUE(walker->isGrounded());
}

TEST_F(Motion, CeilingCancelsRisingSpeedInTheSameFrame) {
    Load("course");
    walker->transform().SetPosition({-10, 0, 0});
    Frames(2);
    walker->jumpRequested = true;
    bool stopped = false;
    for (int i = 0; i < 30 && !stopped; ++i) {
        Frames(1);
        // All three must hold after the same frame: airborne, no upward speed left, and high
        // enough. The height term rejects a rise that ended lower down for some other reason,
        // since it needs the position above y = 1.9.
        stopped = !walker->isGrounded() && walker->velocity.y <= 0 && walker->position().y + 1 > 2.9f;
    }
    EXPECT_TRUE(stopped) << "the head touched the ceiling and the upward speed was cut";
    EXPECT_LT(walker->position().y + walker->height() * 0.5f, 3.0f + 0.02f) << "never inside the ceiling";
}

TEST_F(Motion, FastFallOntoThinGroundDoesNotPassThrough) {
    Load("course");
    walker->transform().SetPosition({30, 20, 30});
    Frames(1);  // the first frame in the air leaves the ground, which zeroes any downward speed
    walker->velocity = {0, -50, 0};
    walker->gravity = 0;  // keep the speed at 50 units per second all the way down
    // At 50 units per second a frame covers about 0.83 units, far more than a thin floor is thick.
    // Thirty frames would cover 25 units, so without a hit the walker would end well below the
    // surface at 10.05.
    Frames(30);
    EXPECT_TRUE(walker->isGrounded());
    EXPECT_NEAR(Bottom(), 10.05f, 0.02f);
}

TEST_F(Motion, RidesAMovingPlatformByParenting) {
    Load("course");
    SceneObject* platform = Find("platform");
    walker->transform().SetPosition({30, 2, -30});
    Frames(30);
    ASSERT_TRUE(walker->isGrounded());
    EXPECT_EQ(walker->transform().parent(), &platform->transform()) << "a grounded entity rides a Platform";
    // The gap between rider and platform, taken once the ride has begun. If it stays constant
    // while both move, the walker is carried and not merely sliding nearby.
    const float offset = walker->transform().position().x - platform->transform().position().x;
    Frames(60);
    EXPECT_NEAR(walker->transform().position().x - platform->transform().position().x, offset, 0.01f);
    // No input is given, so the change from x = 30 comes from the platform alone.
    EXPECT_GT(walker->transform().position().x, 30.9f) << "carried along";

    walker->jumpRequested = true;
    Frames(1);
    EXPECT_EQ(walker->transform().parent(), nullptr) << "leaving the ground ends the ride";
}

// The platform has room for its rider from the load: the first ride in play allocates nothing.
TEST_F(Motion, TheFirstRideOnAPlatformAllocatesNothing) {
    Load("course");
    SceneObject* platform = Find("platform");
    walker->transform().SetPosition({30, 2, -30});
    // Stops right after the landing frame, because the ride must start in a later frame for the
    // measurement below to catch it.
    for (int i = 0; i < 60 && !walker->isGrounded(); ++i) Frames(1);
    ASSERT_TRUE(walker->isGrounded());
    ASSERT_EQ(walker->transform().parent(), nullptr) << "the landing frame itself starts no ride";
    size_t allocations = 0;
    for (int i = 0; i < 30 && !walker->transform().parent(); ++i) {
        // A new counter for each frame. When the loop ends, the total kept is that of the last
        // frame, the one in which the parent was set, and not a sum over the wait.
        test_support::AllocationCounter counter;
        Frames(1);
        allocations = counter.count();
    }
    ASSERT_EQ(walker->transform().parent(), &platform->transform());
    EXPECT_EQ(allocations, 0u) << "in the frame the ride began";
}

TEST_F(Motion, SlopeExactlyAtTheLimitIsNoLanding) {
    Load("flat");
    RaycastHit hit;
    hit.point = walker->position() - Vector3::up() * 1.0f;  // under the step position
    hit.normal = Quaternion::Euler(0, 0, 30) * Vector3::up();
    // The limit is taken from the computed angle instead of a literal 30, so both sides of the
    // comparison carry the same rounding. Equality must be refused, and 0.01 degrees more must be
    // accepted.
    walker->controller()->slopeLimit = Vector3::Angle(hit.normal, Vector3::up());
    EXPECT_FALSE(walker->EvaluateLanding(hit));
    walker->controller()->slopeLimit += 0.01f;
    EXPECT_TRUE(walker->EvaluateLanding(hit));
    // The slope is still within the limit here, so only the height of the hit point can cause the
    // refusal.
    hit.point = walker->stepPosition() + Vector3::up() * 0.01f;
    EXPECT_FALSE(walker->EvaluateLanding(hit)) << "above the step position";
}

TEST_F(Motion, TooSteepSlopeIsNoLandingAndSlidesDown) {
    Load("course");
    RaycastHit probe;
    ASSERT_TRUE(Physics::Raycast({-30, 10, -30}, Vector3::down(), probe));
    // The horizontal part of an upward-facing surface normal points downhill: a normal of (0.8,
    // 0.6, 0) gives (1, 0, 0).
    const Vector3 downhill = Vector3{probe.normal.x, 0, probe.normal.z}.normalized();
    walker->transform().SetPosition({-30, 6, -30});
    const Vector3 start = walker->transform().position();
    Frames(40);
    EXPECT_EQ(walker->groundEnters, 0) << "steeper than the limit: never a landing";
    EXPECT_GT(walker->highLedges, 0);
    // The downhill direction has no vertical part, so the drop from y = 6 adds nothing to this
    // distance.
    EXPECT_GT(Vector3::Dot(walker->transform().position() - start, downhill), 0.5f) << "slid down the slope";
}

TEST_F(Motion, GroundedOnASteepSlopeGetsTheSlopeLimitEveryFrame) {
    Load("course");
    walker->controller()->slopeLimit = 89;  // land on it...
    walker->transform().SetPosition({-30, 6, -30});
    Frames(60);
    ASSERT_TRUE(walker->isGrounded());
    ASSERT_EQ(walker->groundEnters, 1);
    walker->controller()->slopeLimit = 45;  // ...then it becomes too steep
    // Landing may already have counted some, so only the increase over the next ten frames is
    // judged; half of them is enough to pass.
    const int before = walker->slopeLimits;
    const float x = walker->transform().position().x;
    Frames(10);
    EXPECT_GE(walker->slopeLimits, before + 5);
    EXPECT_NE(walker->transform().position().x, x);
}

TEST_F(Motion, PushOutOnlyWithoutLateralSpeedAndContactsReachLevelObjects) {
    Load("course");
    SceneObject* sink = Find("sink");
    // Sunk half a unit into the box, standing on the ground beside it.
    const Vector3 sunk{-30.0f - 0.5f - 0.5f + 0.3f, 0, 30};
    // The x here is -30.7, which is 0.3 past -31, where a capsule of radius 0.5 would just touch
    // the box face at -30.5.
    walker->transform().SetPosition(sunk);
    Frames(1);
    // Placed again because the frame above may already have moved the walker out of the box.
    walker->transform().SetPosition(sunk);
    // Even a millionth of a unit per second sideways must prevent the push-out. No frame runs
    // between the call and the check, so the position can be compared exactly.
    walker->SetLateralVelocity({0, 0, 1e-6f});
    walker->HandlePenetration();
    EXPECT_EQ(walker->transform().position().x, sunk.x) << "lateral speed: no push-out";
    walker->SetLateralVelocity({0, 0, 0});
    walker->HandlePenetration();
    EXPECT_LT(walker->transform().position().x, sunk.x - 0.2f) << "pushed out standing still";

    // A moving entity leaves it too: its controller steps out of what it overlaps before it moves.
    walker->transform().SetPosition(sunk);
    walker->input = {0, 0, 1};
    Frames(1);
    EXPECT_LT(walker->transform().position().x, sunk.x - 0.2f);
    walker->input = {};
    Frames(5);
    EXPECT_GT(sink->GetComponent<motion::ContactCounter>()->contacts, 0);
    // The state is reached through its base type, so the cast also confirms that a MoveState is
    // current.
    auto* state = dynamic_cast<motion::MoveState*>(walker->states()->current());
    ASSERT_NE(state, nullptr);
    EXPECT_GT(state->contacts, 0) << "contacts also reach the current state";
}

TEST_F(Motion, DisabledControllerFreezesEverything) {
    Load("flat");
    walker->transform().SetPosition({0, 3, 0});
    walker->controller()->SetEnabled(false);
    Frames(30);
    EXPECT_NEAR(walker->transform().position().y, 3, 1e-6);
    EXPECT_EQ(walker->groundExits, 0);
}

// Calls Accelerate directly with an acceleration of 30 and a top speed of 6, and compares the x
// speed after one call.
TEST_F(Motion, AccelerateKeepsExcessSpeedAlongButBrakesAgainst) {
    Load("flat");
    struct Case {
        Vector3 velocity, direction;
        float expectX;
    } cases[] = {
        {{10, 0, 0}, {1, 0, 0}, 10},                  // faster than top speed, same way: kept
        {{10, 0, 0}, {-1, 0, 0}, 6},                  // reversed: braked and clamped to the top speed
        {{0, 0, 0}, {1, 0, 0}, 30 * k_dt},            // from rest: one frame of acceleration
        {{0, 0, 0}, {0.5f, 0, 0}, 0.5f * 30 * k_dt},  // short input vectors accelerate less
    };
    // Accelerate takes no time argument, yet the expected values depend on k_dt. Running one
    // unscaled frame first makes that the frame time in force: from rest, 30 / 60 = 0.5, and half
    // that for the short input.
    Time::SetTimeScale(1);
    rt.Frame(k_dt);
    for (auto& c : cases) {
        walker->velocity = c.velocity;
        walker->Accelerate(c.direction, 40, 30, 6);
        EXPECT_NEAR(walker->velocity.x, c.expectX, 1e-4) << c.velocity.x << " towards " << c.direction.x;
    }
}

TEST_F(Motion, ResizeKeepsTheBottomAndRestoresExactly) {
    Load("flat");
    const Vector3 center = walker->center();
    const float bottom = walker->position().y - walker->height() * 0.5f;
    walker->ResizeCollider(1.0f);
    EXPECT_NEAR(walker->position().y - walker->height() * 0.5f, bottom, 1e-6);
    // The unsized position stays where the centre of the full-height capsule would be, one unit
    // above the bottom, although the capsule is now shorter.
    EXPECT_NEAR(walker->unsizedPosition().y, bottom + 1.0f, 1e-6);
    walker->ResizeCollider(walker->originalHeight());
    // Exact comparison on purpose: shrinking and restoring must leave no rounding error that could
    // build up over repeated resizes.
    EXPECT_EQ(walker->height(), walker->originalHeight());
    EXPECT_EQ(walker->center(), center);
}

}  // namespace
