/*
 * Tests the component that carries the player's state over to the animator. A fixture spawns a
 * player and gets hold of both ends, the PlayerAnimator and the engine's Animator. The tests then
 * move the player by gamepad, or set its velocity directly, and read back the parameters, triggers
 * and animations that result. Numbers expected for the state are indices in the player's state
 * list: 0 is idle, 1 walking and 5 falling.
 */
#include "PresentationTestSupport.h"

#include "game/player/PlayerStateManager.h"
#include "game/player/states/FallPlayerState.h"
#include "game/player/states/WalkPlayerState.h"
#include "game/presentation/PlayerAnimator.h"

#include "engine/anim/Animator.h"

#include <algorithm>

namespace {

using namespace presentation_test;

class AnimatorBridge : public PresentationScene {
protected:
    void SetUp() override {
        PresentationScene::SetUp();
        SpawnPlayer({0, 1, 5});
        bridge = player->GetComponent<PlayerAnimator>();
        animator = player->GetComponent<engine::Animator>();
        ASSERT_NE(bridge, nullptr);
        ASSERT_NE(animator, nullptr);
    }
    // Read from the current stats on each call, so expectations follow the tuning instead of
    // repeating a number.
    float topSpeed() const { return player->stats()->current()->topSpeed; }

    PlayerAnimator* bridge = nullptr;
    engine::Animator* animator = nullptr;
};

// Stands, walks, jumps and falls in one run, comparing the parameters with the player's own values
// after each phase.
TEST_F(AnimatorBridge, WritesTheFramesParametersByName) {
    Frames(10);
    EXPECT_EQ(animator->GetInteger("State"), 0) << "idle";
    EXPECT_FLOAT_EQ(animator->GetFloat("Lateral Speed"), 0);
    EXPECT_FLOAT_EQ(animator->GetFloat("Lateral Animation Speed"), 0.5f) << "the minimum, not 0, when standing";
    EXPECT_EQ(animator->GetInteger("Health"), 3);
    EXPECT_TRUE(animator->GetBool("Is Grounded"));
    EXPECT_FALSE(animator->GetBool("Is Holding"));

    Stick(1);
    Frames(20);
    ASSERT_TRUE(In<WalkPlayerState>());
    const float speed = player->lateralVelocity().magnitude();
    ASSERT_GT(speed, 1);
    EXPECT_EQ(animator->GetInteger("State"), player->states()->index());
    EXPECT_EQ(animator->GetInteger("State"), 1);
    EXPECT_EQ(animator->GetInteger("Last State"), player->states()->lastIndex());
    EXPECT_FLOAT_EQ(animator->GetFloat("Lateral Speed"), speed);
    // The factor is speed over top speed with a floor of 0.5: a quarter of top speed still gives
    // 0.5, three quarters gives 0.75.
    EXPECT_FLOAT_EQ(animator->GetFloat("Lateral Animation Speed"), std::max(0.5f, speed / topSpeed()));
    EXPECT_EQ(animator->GetInteger("Jump Counter"), 0);

    Button(k_jump, true);
    Frames(1);
    Button(k_jump, false);
    ASSERT_TRUE(In<FallPlayerState>());
    EXPECT_EQ(animator->GetInteger("State"), 5);
    EXPECT_EQ(animator->GetInteger("Last State"), 1);
    EXPECT_FALSE(animator->GetBool("Is Grounded"));
    EXPECT_EQ(animator->GetInteger("Jump Counter"), 1);
    EXPECT_GT(animator->GetFloat("Vertical Speed"), 0);
    EXPECT_FLOAT_EQ(animator->GetFloat("Vertical Speed"), player->velocity.y);
    // The graph may still be blending, with the jump as the next state and not yet the current
    // one, so either counts.
    EXPECT_TRUE(animator->currentState() == "Jump" || animator->nextState() == "Jump")
        << "the authored graph follows the parameters";

    FramesUntil([&] { return player->velocity.y < 0; });
    Frames(1);
    EXPECT_LT(animator->GetFloat("Vertical Speed"), 0) << "signed: negative while falling";
}

TEST_F(AnimatorBridge, TheLocomotionFactorHasNoUpperBound) {
    Frames(2);
    player->velocity = {0, 0, 2 * topSpeed()};
    // Called directly, with no frame in between, so that the player's own movement can't change
    // the velocity first. Twice the top speed over the top speed gives 2.
    bridge->HandleAnimatorParameters();
    EXPECT_FLOAT_EQ(animator->GetFloat("Lateral Animation Speed"), 2);
}

TEST_F(AnimatorBridge, RenamedParametersAreWrittenUnderTheirNewNames) {
    bridge->stateName = "Player State";
    Frames(2);
    Stick(1);
    Frames(10);
    EXPECT_EQ(animator->GetInteger("Player State"), 1);
    // Walking would have written 1 here, so the 0 shows that the old parameter was left alone.
    EXPECT_EQ(animator->GetInteger("State"), 0) << "the old name is no longer written";
}

TEST_F(AnimatorBridge, EveryStateChangeSetsTheTrigger) {
    Frames(2);
    int changes = 0;
    player->states()->events.onChange.AddListener([&] { ++changes; });
    // Taken together with adding the listener, so that both counts start at the same moment and
    // triggers set earlier drop out of the difference.
    const int before = animator->TriggerCount("On State Changed");
    Stick(1);
    Frames(20);
    Tap(k_jump);
    FramesUntil([&] { return player->isGrounded(); });
    Stick(0);
    Frames(60);
    EXPECT_GE(changes, 4) << "idle, walk, fall, walk or idle, brake or idle";
    EXPECT_EQ(animator->TriggerCount("On State Changed") - before, changes);
}

TEST_F(AnimatorBridge, LeavingAStateForcesTheFirstAnimationAuthoredForIt) {
    // Both entries are for idle, so the test can tell that the first wins and the list's order
    // matters.
    bridge->forcedTransitions = {{0, 0, "Crouch"}, {0, 0, "Die"}};
    Frames(2);
    std::string playingAtChange;
    bool triggerAtChange = false;
    // Reading inside the event catches the animation and trigger at the moment of the change;
    // after later frames the graph may have moved on from the forced one.
    player->states()->events.onChange.AddListener([&] {
        playingAtChange = animator->currentState();
        triggerAtChange = animator->GetTrigger("On State Changed");
    });
    Stick(1);
    ASSERT_TRUE(FramesUntil([&] { return In<WalkPlayerState>(); }, 30));
    EXPECT_EQ(playingAtChange, "Crouch") << "forced in the same frame; the second entry for idle is ignored";
    EXPECT_TRUE(triggerAtChange);
    EXPECT_TRUE(animator->currentState() == "Walk" || animator->nextState() == "Walk")
        << "then the graph goes on from there";

    // Leaving walking, which has no entry: nothing is forced.
    Frames(20);
    // Read before the jump. The listener overwrites its copy when the jump changes the state, and
    // finding the same animation there means the change forced nothing.
    const std::string before = animator->currentState();
    Tap(k_jump);
    EXPECT_EQ(playingAtChange, before);
}

}  // namespace
