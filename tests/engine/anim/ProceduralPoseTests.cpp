#include "tests/support/AllocationCounter.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ProceduralPose.h"
#include "engine/core/Runtime.h"
#include "engine/math/Mathf.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double k_dt = 1.0 / 60.0;

// The player's controller driven the way the player's animator bridge drives it: state indices of
// the authored state list, speeds, and "On State Changed" on every change.
class PlayerModel : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<AssetError> errors;
        auto* c = rt.assets().Load<AnimatorController>("anim/Player.json", errors);
        ASSERT_TRUE(c);
        animator.controller = Ref<AnimatorController>(c);
        body.SetParent(&skin);
        arm.SetParent(&body);
        pose.body = Ref<Transform>(&body);
        pose.leftArm = Ref<Transform>(&arm);
        Run(0.1);
    }
    void Change(int state) {
        animator.SetInteger("Last State", animator.GetInteger("State"));
        animator.SetInteger("State", state);
        animator.SetTrigger("On State Changed");
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += k_dt) rt.Frame(k_dt);
    }

    enum { Idle = 0, Walk = 1, Fall = 5, Spin = 6, Stomp = 8 };
    Runtime rt;
    SceneObject& player = rt.CreateObject("Player");
    Animator& animator = player.AddComponent<Animator>();
    ProceduralPose& pose = player.AddComponent<ProceduralPose>();
    Transform& skin = rt.CreateObject("Skin", &player.transform()).transform();
    Transform& body = rt.CreateObject("Body").transform();
    Transform& arm = rt.CreateObject("LeftArm").transform();
};

TEST_F(PlayerModel, StatesFollowThePlayersStateAndSpeeds) {
    EXPECT_EQ(animator.currentState(), "Idle");
    animator.SetFloat("Lateral Speed", 4.f);
    Change(Walk);
    Run(0.3);
    EXPECT_EQ(animator.currentState(), "Walk");
    EXPECT_FALSE(animator.GetTrigger("On State Changed")) << "each change is consumed";

    // Jumping is the fall state rising; it turns into falling as the speed turns.
    animator.SetFloat("Vertical Speed", 8.f);
    animator.SetInteger("Jump Counter", 1);
    Change(Fall);
    Run(0.2);
    EXPECT_EQ(animator.currentState(), "Jump");
    animator.SetFloat("Vertical Speed", -2.f);
    Run(0.3);
    EXPECT_EQ(animator.currentState(), "Fall");
    // An air jump without a change of state.
    animator.SetInteger("Jump Counter", 2);
    animator.SetFloat("Vertical Speed", 8.f);
    Run(0.2);
    EXPECT_EQ(animator.currentState(), "DoubleJump");

    // Touching down from a fall squashes, then settles in idle.
    animator.SetFloat("Vertical Speed", 0.f);
    Change(Idle);
    Run(0.05);
    EXPECT_EQ(animator.currentState(), "Land");
    Run(0.5);
    EXPECT_EQ(animator.currentState(), "Idle");

    Change(Spin);
    Run(0.1);
    EXPECT_EQ(animator.currentState(), "Spin");
}

TEST_F(PlayerModel, PosesShowLandingSpinAndWalkOnTopOfOtherMotion) {
    animator.SetFloat("Vertical Speed", -6.f);
    Change(Fall);
    Run(0.3);
    Change(Idle);
    Run(3 * k_dt);  // the change, then a short fade
    ASSERT_EQ(animator.currentState(), "Land");
    EXPECT_LT(body.localScale().y, 0.85f) << "squashed on touch-down";
    EXPECT_GT(body.localScale().x, 1.05f);
    Run(0.6);
    EXPECT_NEAR(body.localScale().y, 1.f, 0.03f) << "back to shape in idle";

    Change(Spin);
    Run(0.1);
    const float yaw = body.localEulerAngles().y;
    Run(k_dt);
    EXPECT_GT(std::abs(Mathf::DeltaAngle(yaw, body.localEulerAngles().y)), 5.f) << "the body turns while spinning";

    // Walking swings the arm; a shift another component makes to the body stays.
    animator.SetFloat("Lateral Speed", 6.f);
    Change(Walk);
    Run(0.3);
    body.SetLocalPosition(body.localPosition() + Vector3{1.f, 0.f, 0.f});
    const float armBefore = arm.localEulerAngles().x;
    Run(0.1);
    EXPECT_GT(std::abs(Mathf::DeltaAngle(armBefore, arm.localEulerAngles().x)), 2.f);
    EXPECT_NEAR(body.localPosition().x, 1.f, 1e-4f);

    // Switched off, the model goes back to rest (keeping the outside shift).
    pose.SetEnabled(false);
    EXPECT_NEAR(body.localPosition().x, 1.f, 1e-4f);
    EXPECT_NEAR(body.localPosition().y, 0.f, 1e-4f);
    EXPECT_NEAR(body.localScale().y, 1.f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(body.localRotation(), Quaternion::identity()), 0.f, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(arm.localRotation(), Quaternion::identity()), 0.f, 0.05f);
}

TEST_F(PlayerModel, FramesThroughStateChangesDoNotAllocate) {
    auto round = [&] {
        for (int s : {Walk, Fall, Idle, Spin, Stomp, Idle}) {
            animator.SetFloat("Vertical Speed", s == Fall ? 5.f : 0.f);
            Change(s);
            Run(0.4);
        }
    };
    round();  // the first round may size buffers
    test_support::AllocationCounter allocations;
    round();
    EXPECT_EQ(allocations.count(), 0u);
}

TEST(ProceduralPoseBlend, CrossFadeMixesTheTwoPoses) {
    ProceduralPose::Pose a, b;
    a.euler = {10.f, 0.f, 0.f};
    b.euler = {30.f, 0.f, 0.f};
    b.scale = {1.f, 0.5f, 1.f};
    const ProceduralPose::Pose m = ProceduralPose::Blend(a, b, 0.25f);
    EXPECT_FLOAT_EQ(m.euler.x, 15.f);
    EXPECT_FLOAT_EQ(m.scale.y, 0.875f);
}

}  // namespace
