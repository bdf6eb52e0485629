/*
 * Drives an Animator through small inline controllers and checks which transition fires, when an
 * exit time lets it through, how a cross-fade runs and which events reach the sink. Step times are
 * chosen so that the results can be worked out by hand; the last test runs whole frames instead,
 * to check the order between the animator and the game's late updates. None of these controllers
 * names a default state, so a layer starts in the first state of its list. A state without a
 * `length` lasts 1 s, which makes seconds and normalised time equal at speed 1.
 */
#include "AnimatorTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using animtest::Rig;

namespace {

// Two states, A → B on one condition; every parameter kind is declared.
std::string TwoStates(const std::string& condition, const std::string& transitionExtra = "", const std::string& stateExtra = "") {
    // The arguments are pasted into the JSON as they are. `condition` fills the inside of the
    // array, so it may hold several objects joined by commas, while both extras must begin with a
    // comma because they follow a finished value.
    return R"({"type": "AnimatorController",
      "parameters": [{"name": "F", "type": "Float"}, {"name": "I", "type": "Int"}, {"name": "B", "type": "Bool"},
                     {"name": "T", "type": "Trigger"}, {"name": "U", "type": "Trigger"}],
      "layers": [{"name": "Base", "states": [
        {"name": "A")" + stateExtra + R"(, "transitions": [{"to": "B", "conditions": [)" + condition + "]" + transitionExtra + R"(}]},
        {"name": "B"}]}]})";
}

TEST(AnimatorTransitions, EachConditionKindHoldsOnlyWhenItShould) {
    // `fails` sets a value that must keep the animator in A, `holds` one that must let it go.
    // Greater and Less are strict, so their failing value is the threshold itself: F at 1.5 stays,
    // F at 1.6 leaves.
    struct Case {
        const char* condition;
        std::function<void(Animator&)> fails, holds;
    } cases[] = {
        {R"({"parameter": "F", "mode": "Greater", "threshold": 1.5})", [](Animator& a) { a.SetFloat("F", 1.5f); },
         [](Animator& a) { a.SetFloat("F", 1.6f); }},
        {R"({"parameter": "F", "mode": "Less", "threshold": -1})", [](Animator& a) { a.SetFloat("F", -1.f); },
         [](Animator& a) { a.SetFloat("F", -1.1f); }},
        {R"({"parameter": "I", "mode": "Greater", "threshold": 2})", [](Animator& a) { a.SetInteger("I", 2); },
         [](Animator& a) { a.SetInteger("I", 3); }},
        {R"({"parameter": "I", "mode": "Equals", "threshold": 5})", [](Animator& a) { a.SetInteger("I", 4); },
         [](Animator& a) { a.SetInteger("I", 5); }},
        {R"({"parameter": "I", "mode": "NotEqual", "threshold": 0})", [](Animator& a) { a.SetInteger("I", 0); },
         [](Animator& a) { a.SetInteger("I", -3); }},
        {R"({"parameter": "B", "mode": "If"})", [](Animator& a) { a.SetBool("B", false); },
         [](Animator& a) { a.SetBool("B", true); }},
        {R"({"parameter": "B", "mode": "IfNot"})", [](Animator& a) { a.SetBool("B", true); },
         [](Animator& a) { a.SetBool("B", false); }},
        {R"({"parameter": "T", "mode": "If"})", [](Animator& a) { a.ResetTrigger("T"); },
         [](Animator& a) { a.SetTrigger("T"); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.condition);
        // A new rig for each case starts in A with the parameters at their defaults, so no case
        // depends on the one before.
        Rig rig(TwoStates(c.condition));
        c.fails(rig.animator);
        // Stepping with the failing value first shows that the later move comes from the changed
        // parameter and not from the step alone.
        rig.animator.Step(0.1f);
        EXPECT_EQ(rig.animator.currentState(), "A");
        c.holds(rig.animator);
        rig.animator.Step(0.1f);
        EXPECT_EQ(rig.animator.currentState(), "B");
    }
}

TEST(AnimatorTransitions, AllConditionsMustHoldAndTheFiringTransitionConsumesItsTriggers) {
    Rig rig(TwoStates(R"({"parameter": "T", "mode": "If"}, {"parameter": "B", "mode": "If"})"));
    Animator& a = rig.animator;
    a.SetTrigger("T");
    a.SetTrigger("U");  // not tested by the transition
    // T is set but B is still false, so the transition can't fire. Testing T must not use it up,
    // or the step after B turns true would find nothing to fire on.
    a.Step(0.1f);
    EXPECT_EQ(a.currentState(), "A");
    EXPECT_TRUE(a.GetTrigger("T")) << "a trigger waits until a transition uses it";
    a.SetBool("B", true);
    a.Step(0.1f);
    EXPECT_EQ(a.currentState(), "B");
    EXPECT_FALSE(a.GetTrigger("T"));
    EXPECT_TRUE(a.GetTrigger("U")) << "only the triggers of the firing transition are consumed";
}

TEST(AnimatorTransitions, ExitTimeOpensOncePerLoopOrStaysOpenInAClip) {
    // A loops over 1 s; the transition may fire only as A passes 0.5 of a loop.
    {
        Rig looping(TwoStates(R"({"parameter": "B", "mode": "If"})", R"(, "hasExitTime": true, "exitTime": 0.5)"));
        Animator& a = looping.animator;
        a.SetBool("B", true);
        // A's time after the four steps is 0.4, 0.6, 1.1 and 1.6. The first is short of 0.5; the
        // second passes it while B is false; the third passes no exit point although B is true;
        // the fourth passes 1.5 with B true and fires.
        a.Step(0.4f);
        EXPECT_EQ(a.currentState(), "A") << "before the exit time";
        a.SetBool("B", false);
        a.Step(0.2f);
        EXPECT_EQ(a.currentState(), "A") << "the condition failed when the exit time came";
        a.SetBool("B", true);
        a.Step(0.5f);
        EXPECT_EQ(a.currentState(), "A") << "waits for the next loop";
        a.Step(0.5f);
        EXPECT_EQ(a.currentState(), "B");
    }

    // A clip that does not loop: once past the exit time, the transition may fire at any later step.
    {
        Rig once(TwoStates(R"({"parameter": "B", "mode": "If"})", R"(, "hasExitTime": true, "exitTime": 0.5)", R"(, "loop": false)"));
        // This step passes 0.5 while B is false. The next one goes from 0.7 to 0.8 and passes
        // nothing, yet it fires, because without looping the exit time stays reached.
        once.animator.Step(0.7f);
        once.animator.SetBool("B", true);
        once.animator.Step(0.1f);
        EXPECT_EQ(once.animator.currentState(), "B");
    }

    // Exit time alone: leaves as the state ends, with speed and length counted.
    Rig timed(R"({"type": "AnimatorController", "layers": [{"name": "L", "states": [
        {"name": "A", "length": 2, "speed": 2, "loop": false, "transitions": [{"to": "B", "hasExitTime": true, "exitTime": 1}]},
        {"name": "B"}]}]})");
    // Speed 2 over a length of 2 s moves normalised time by 1 per second. So 0.75 s gives 0.75,
    // and another 0.25 s lands exactly on the exit time of 1, which counts as reached.
    timed.animator.Step(0.75f);
    EXPECT_EQ(timed.animator.currentState(), "A");
    EXPECT_FLOAT_EQ(timed.animator.normalizedTime(), 0.75f);
    timed.animator.Step(0.25f);
    EXPECT_EQ(timed.animator.currentState(), "B");
}

TEST(AnimatorTransitions, CrossFadeRunsForItsDurationWithoutFurtherTransitions) {
    Rig rig(R"({"type": "AnimatorController", "parameters": [{"name": "T", "type": "Trigger"}],
      "layers": [{"name": "L", "states": [
        {"name": "A", "pose": "PoseA", "transitions": [{"to": "B", "conditions": [{"parameter": "T", "mode": "If"}], "duration": 0.5}]},
        {"name": "B", "pose": "PoseB", "transitions": [{"to": "A", "conditions": [{"parameter": "T", "mode": "If"}]}]}]}]})");
    Animator& a = rig.animator;
    a.SetTrigger("T");
    // The step that fires the transition starts the fade at progress 0; its own 0.1 s does not
    // count towards the fade. Until the fade ends, A stays the current state and B is the next
    // one.
    a.Step(0.1f);
    ASSERT_TRUE(a.IsInTransition());
    EXPECT_EQ(a.currentState(), "A");
    EXPECT_EQ(a.nextState(), "B");
    EXPECT_EQ(a.nextPose(), "PoseB");
    EXPECT_FLOAT_EQ(a.transitionProgress(), 0.f);
    a.SetTrigger("T");  // would send B back to A, but not during the fade
    // 0.25 s of a 0.5 s fade is progress 0.5, while B, which lasts 1 s, has played 0.25 of its own
    // time.
    a.Step(0.25f);
    EXPECT_NEAR(a.transitionProgress(), 0.5f, 1e-5f);
    EXPECT_NEAR(a.layers()[0].fadeNormalizedTime, 0.25f, 1e-5f) << "the target plays during the fade";
    // This completes the 0.5 s. B's transition back to A has no duration, so it switches within
    // the same step and no second fade is left to see.
    a.Step(0.25f);
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_EQ(a.currentState(), "A") << "B took over, then the pending trigger sent it back at once";
    EXPECT_FALSE(a.GetTrigger("T"));

    // The same through the code interface.
    a.CrossFade("B", 0.2f);
    // A fade started from code is under way before the next step. The 0.1 s that follows therefore
    // counts in full, and 0.1 of 0.2 s gives 0.5.
    EXPECT_TRUE(a.IsInTransition());
    a.Step(0.1f);
    EXPECT_NEAR(a.transitionProgress(), 0.5f, 1e-5f);
    a.Step(0.1f);
    EXPECT_EQ(a.currentState(), "B");
    EXPECT_EQ(a.currentPose(), "PoseB");
    EXPECT_NEAR(a.normalizedTime(), 0.2f, 1e-5f) << "B keeps the time it played during the fade";
}

TEST(AnimatorTransitions, AnyStateTransitionsGoFirstAndDoNotRestartTheirTarget) {
    Rig rig(R"({"type": "AnimatorController", "parameters": [{"name": "Hit", "type": "Bool"}, {"name": "Go", "type": "Bool"}],
      "layers": [{"name": "L", "states": [
        {"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
        {"name": "B"}, {"name": "Hurt"}],
        "anyStateTransitions": [{"to": "Hurt", "conditions": [{"parameter": "Hit", "mode": "If"}]}]}]})");
    Animator& a = rig.animator;
    // Both conditions hold in the same step, so the state reached shows which list is tried first.
    a.SetBool("Go", true);
    a.SetBool("Hit", true);
    a.Step(0.1f);
    EXPECT_EQ(a.currentState(), "Hurt") << "the any-state transition wins over the state's own";
    // Hit is a Bool and stays true, so the any-state transition matches again in this step. A
    // restart would bring the time back to 0; it reads 0.3, which also shows that the 0.1 s of the
    // entering step was not carried over.
    a.Step(0.3f);
    EXPECT_EQ(a.currentState(), "Hurt");
    EXPECT_NEAR(a.normalizedTime(), 0.3f, 1e-5f) << "not restarted while the condition holds";
}

TEST(AnimatorPlay, PlayJumpsAndUnknownStatesAreIgnored) {
    Rig rig(TwoStates(R"({"parameter": "T", "mode": "If"})"));
    Animator& a = rig.animator;
    // The last argument is the normalised time to start at. The jump shows at once, without a
    // step, and as the first call on this rig it also binds the controller.
    a.Play("B", -1, 0.25f);
    EXPECT_EQ(a.currentState(), "B");
    EXPECT_FLOAT_EQ(a.normalizedTime(), 0.25f);
    a.Play("Nowhere");
    EXPECT_EQ(a.currentState(), "B");
}

TEST(AnimatorEvents, FireOncePerLoopAtTheirNormalisedTime) {
    Rig rig(R"({"type": "AnimatorController", "layers": [{"name": "L", "states": [
        {"name": "Walk", "length": 1, "events": [{"time": 0.5, "operation": "Hit"}, {"time": 0, "operation": "Number", "argument": 7}]},
        {"name": "Once", "loop": false, "events": [{"time": 0.5, "operation": "Hit"}]}]}]})");
    Animator& a = rig.animator;
    // 0.125 is exact in binary, so the steps add up without rounding. Hit is passed at 0.5, 1.5
    // and 2.5, which makes 3; Number fires at 0, 1, 2 and 3, which makes 4.
    for (int i = 0; i < 27; ++i) a.Step(0.125f);  // 3.375 loops
    EXPECT_EQ(rig.sink.hits, 3);
    EXPECT_EQ(rig.sink.numbers, (std::vector<int>{7, 7, 7, 7})) << "time 0 fires on entry and at each loop start";

    rig.sink.hits = 0;
    // The step runs from 3.375 to 5.375 and passes 3.5 and 4.5, so Hit fires twice.
    a.Step(2.0f);  // one long step still fires once per loop it passes
    EXPECT_EQ(rig.sink.hits, 2);

    rig.sink.hits = 0;
    a.Play("Once");
    // Thirty steps make 3 s, three times the length of Once, so an event that came round again
    // would be counted.
    for (int i = 0; i < 30; ++i) a.Step(0.1f);
    EXPECT_EQ(rig.sink.hits, 1) << "a clip that does not loop fires its events once";
}

TEST(AnimatorEvents, StepInTheFrameAfterTheGamesLateUpdates) {
    // A component at the default execution order sets a trigger in its late update; the animator
    // sees it in the same frame and its event runs then too.
    class Setter : public Component {
    public:
        Animator* animator = nullptr;
        bool fire = false;
        void LateUpdate() override {
            if (fire) animator->SetTrigger("Go");
            // Cleared after use, so one request sets the trigger in one frame only.
            fire = false;
        }
    };
    Rig rig(R"({"type": "AnimatorController", "parameters": [{"name": "Go", "type": "Trigger"}], "layers": [{"name": "L", "states": [
        {"name": "Idle", "transitions": [{"to": "Act", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
        {"name": "Act", "events": [{"time": 0, "operation": "Hit"}]}]}]})");
    Setter& setter = rig.rt.CreateObject("Game").AddComponent<Setter>();
    setter.animator = &rig.animator;
    // A first frame gets start-up out of the way, with the animator resting in Idle.
    rig.rt.Frame(1.0 / 60.0);
    setter.fire = true;
    rig.rt.Frame(1.0 / 60.0);
    EXPECT_EQ(rig.animator.currentState(), "Act");
    // Act has played far less than its 1 s loop by now, so its event at time 0 must not fire a
    // second time.
    rig.rt.Frame(1.0 / 60.0);
    EXPECT_EQ(rig.sink.hits, 1);

    // At time scale 0 the animator holds.
    Time::SetTimeScale(0.f);
    const float t = rig.animator.normalizedTime();
    // The frame is still given 1/60 s, so the unchanged time is due to the scale.
    rig.rt.Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(rig.animator.normalizedTime(), t);
    // The scale is set through a static call and not on this rig's runtime, so it is put back for
    // the tests that follow.
    Time::SetTimeScale(1.f);
}

}  // namespace
