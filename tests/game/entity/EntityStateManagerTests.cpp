/*
 * Pins down how an entity's state manager starts, switches, steps and reports errors. A manager
 * holds authored class names until its first frame, which builds the state objects and makes the
 * first one current; from then on Change runs the exit and enter hooks and raises events, while
 * the hero's update steps the current state. Hooks and events write to one shared journal on the
 * hero, so their order can be compared as a list of strings. Further tests cover class names and
 * registration, allocations while switching, and scenes that author the states in JSON.
 */
#include "tests/support/AllocationCounter.h"
#include "engine/assets/Schema.h"
#include "StateTestSupport.h"

#include "game/entity/EntityStateManagerListener.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit::state_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using Journal = std::vector<std::string>;

constexpr float k_dt = 1.0f / 60.0f;

// Add only prepares a manager, Build also starts it, and Watch hooks its events to the journal.
// Watch walks the built state list, so it has to come after Build; before start-up the list is
// empty and no state event would be recorded.
class EntityStateMachine : public ::testing::Test {
protected:
    // The manager with the given short class names, not started yet.
    StateTestManager& Add(std::vector<std::string> shortNames) {
        auto& m = heroObject.AddComponent<StateTestManager>();
        // Names must be in place before the first frame, because that is when the manager turns
        // them into state objects.
        for (auto& n : shortNames) m.states.push_back(Authored(n));
        return m;
    }
    // Started by one frame, in which the hero also steps the first state once.
    StateTestManager& Build(std::vector<std::string> shortNames) {
        auto& m = Add(std::move(shortNames));
        rt.Frame(k_dt);
        // Drops the entry written by the first step, so that a test's journal begins with its own
        // actions.
        hero.journal.clear();
        return m;
    }
    // Manager events and the states' own events go into the hero's journal, between the hooks.
    void Watch(StateTestManager& m) {
        m.events.onExit.AddListener([this](StateType t) { hero.Note("manager onExit", t.name()); });
        m.events.onEnter.AddListener([this](StateType t) { hero.Note("manager onEnter", t.name()); });
        m.events.onChange.AddListener([this] { hero.Note("manager", "onChange"); });
        for (auto& state : m.list()) {
            // The lambdas capture the raw pointer by value. The manager's list owns the state, and
            // the subscription lives inside that same state.
            EntityState<StateTestHero>* s = state.get();
            s->onEnter.AddListener([this, s] { hero.Note(s->type().name(), "onEnter raised"); });
            s->onExit.AddListener([this, s] { hero.Note(s->type().name(), "onExit raised"); });
        }
    }

    // Declaration order matters: the object is created from the runtime and the hero from the
    // object, and members are initialised from top to bottom.
    engine::Runtime rt;
    engine::SceneObject& heroObject = rt.CreateObject("Hero");
    StateTestHero& hero = heroObject.AddComponent<StateTestHero>();
};

TEST_F(EntityStateMachine, StartUpMakesTheFirstStateCurrentWithoutEnteringIt) {
    auto& m = Add({"IdleTestState", "WalkTestState"});
    // Before start-up there is nothing to switch to or step.
    m.Change(1);
    // Neither call may fail or leave a trace: the checks below still find no current state and an
    // empty list.
    m.Step();
    EXPECT_EQ(m.current(), nullptr);
    EXPECT_EQ(m.index(), -1);
    EXPECT_TRUE(m.list().empty());
    int raised = 0;
    // Subscribed before the first frame, so an event raised during start-up would be counted.
    m.events.onEnter.AddListener([&](StateType) { ++raised; });
    m.events.onChange.AddListener([&] { ++raised; });

    rt.Frame(k_dt);

    EXPECT_EQ(m.entity(), &hero);
    EXPECT_EQ(m.index(), 0);
    EXPECT_EQ(m.lastIndex(), -1);
    EXPECT_EQ(m.last(), nullptr);
    EXPECT_TRUE(m.IsCurrentOfType<IdleTestState>());
    EXPECT_EQ(raised, 0);
    // Not entered: the only hook that ran is the step of the hero's first update.
    EXPECT_THAT(hero.journal, ElementsAre("IdleTestState.OnStep"));
    EXPECT_EQ(static_cast<TestState*>(m.current())->visits, 0);
    // Start-up comes first in the frame and the hero's update follows, so the first state has
    // already gained one frame of time.
    EXPECT_FLOAT_EQ(m.current()->timeSinceEntered(), k_dt);
}

TEST_F(EntityStateMachine, SwitchRunsExitThenEnterThenAnnouncesTheChange) {
    auto& m = Build({"IdleTestState", "WalkTestState"});
    Watch(m);
    EntityState<StateTestHero>* idle = m.current();

    m.Change(1);

    // For each side the order is the state's own event, then its hook, then the manager's event.
    // onChange comes last, when the new state has been fully entered.
    EXPECT_THAT(hero.journal, ElementsAre("IdleTestState.onExit raised", "IdleTestState.OnExit",
                                          "manager onExit.IdleTestState", "WalkTestState.onEnter raised",
                                          "WalkTestState.OnEnter", "manager onEnter.WalkTestState",
                                          "manager.onChange"));
    EXPECT_EQ(m.index(), 1);
    EXPECT_EQ(m.lastIndex(), 0);
    EXPECT_EQ(m.last(), idle);
    // Entering resets the clock, and no frame has run since.
    EXPECT_EQ(m.current()->timeSinceEntered(), 0.0f);
}

TEST_F(EntityStateMachine, SwitchToTheCurrentStateLeavesAndEntersItAgain) {
    auto& m = Build({"IdleTestState", "WalkTestState"});
    m.Change(1);
    // Two frames put some time on the clock; otherwise the reset checked at the end would prove
    // nothing.
    rt.Frame(k_dt);
    rt.Frame(k_dt);
    ASSERT_GT(m.current()->timeSinceEntered(), 0.0f);
    Watch(m);
    hero.journal.clear();

    m.Change(m.current());

    EXPECT_THAT(hero.journal, ElementsAre("WalkTestState.onExit raised", "WalkTestState.OnExit",
                                          "manager onExit.WalkTestState", "WalkTestState.onEnter raised",
                                          "WalkTestState.OnEnter", "manager onEnter.WalkTestState",
                                          "manager.onChange"));
    EXPECT_EQ(m.last(), m.current());
    EXPECT_EQ(m.lastIndex(), 1);
    EXPECT_EQ(m.current()->timeSinceEntered(), 0.0f);
    // One visit from the first Change(1), one from entering it again.
    EXPECT_EQ(static_cast<TestState*>(m.current())->visits, 2);
}

TEST_F(EntityStateMachine, RequestsThatNameNoStateOrComeWhilePausedAreDropped) {
    struct Case {
        const char* what;
        std::function<void(StateTestManager&)> request;
    };
    const Case cases[] = {
        {"negative index", [](StateTestManager& m) { m.Change(-1); }},
        {"index past the end", [](StateTestManager& m) { m.Change(static_cast<int>(m.list().size())); }},
        {"no state", [](StateTestManager& m) { m.Change(static_cast<EntityState<StateTestHero>*>(nullptr)); }},
        {"class not in the list", [](StateTestManager& m) { m.Change<JumpTestState>(); }},
        {"class never registered", [](StateTestManager& m) { m.Change<UnregisteredTestState>(); }},
        {"empty class identity", [](StateTestManager& m) { m.Change(StateType()); }},
        {"time scale 0",
         [](StateTestManager& m) {
             // Pauses, tries a valid index and a valid class, and resumes. Both requests would
             // succeed at normal speed, so only the pause can be what drops them. The scale goes
             // back to 1 because it is global to the engine.
             engine::Time::SetTimeScale(0);
             m.Change(0);
             m.Change<IdleTestState>();
             engine::Time::SetTimeScale(1);
         }},
    };
    auto& m = Build({"IdleTestState", "WalkTestState"});
    // Walk is made current and Idle last. A request that got through would write to the journal,
    // and one that changed state would also move the current state or lastIndex.
    m.Change(1);
    EntityState<StateTestHero>* walk = m.current();
    Watch(m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero.journal.clear();
        c.request(m);
        // The message is evaluated only when the check fails, that is, when the journal has an
        // entry, so front() is never called on an empty one.
        EXPECT_TRUE(hero.journal.empty()) << hero.journal.front();
        EXPECT_EQ(m.current(), walk);
        EXPECT_EQ(m.lastIndex(), 0);
    }
}

TEST_F(EntityStateMachine, StepsFollowScaledTimeAndStopWhilePaused) {
    auto& m = Build({"IdleTestState", "WalkTestState"});
    m.Change(1);
    // At half speed each frame adds 1/120 s. After the four frames below the state's time is
    // 4/120, or about 0.033 s.
    engine::Time::SetTimeScale(0.5f);
    rt.Frame(k_dt);
    // The step sees the time before its own frame is added.
    EXPECT_EQ(static_cast<TestState*>(m.current())->timeSeenInStep, 0.0f);
    for (int i = 1; i < 4; ++i) rt.Frame(k_dt);
    EXPECT_FLOAT_EQ(m.current()->timeSinceEntered(), 4 * 0.5f * k_dt);

    // With time stopped, frames still run but must neither step the state nor add to its time.
    engine::Time::SetTimeScale(0);
    hero.journal.clear();
    for (int i = 0; i < 3; ++i) rt.Frame(k_dt);
    EXPECT_TRUE(hero.journal.empty());
    EXPECT_FLOAT_EQ(m.current()->timeSinceEntered(), 4 * 0.5f * k_dt);

    engine::Time::SetTimeScale(1);
    rt.Frame(k_dt);
    EXPECT_THAT(hero.journal, ElementsAre("WalkTestState.OnStep"));
    // The total continues from where it stood: 1/30 s before the pause plus one full frame of 1/60
    // s, 0.05 s in all.
    EXPECT_FLOAT_EQ(m.current()->timeSinceEntered(), 4 * 0.5f * k_dt + k_dt);
}

TEST_F(EntityStateMachine, SwitchInsideAStepGivesTheGrownTimeToTheStateLeft) {
    auto& m = Add({"StepSwitchTestState", "IdleTestState"});
    rt.Frame(k_dt);  // start-up, then the first step switches at once

    EXPECT_TRUE(m.IsCurrentOfType<IdleTestState>());
    EXPECT_EQ(m.current()->timeSinceEntered(), 0.0f);
    // The frame's time belongs to the state that was stepped, even though it is no longer current
    // when the time is added. Giving it to the current state would start Idle at 1/60 s instead of
    // 0.
    EXPECT_FLOAT_EQ(m.last()->timeSinceEntered(), k_dt);

    // In the next frame only the current state's time grows; the state left keeps what it had.
    rt.Frame(k_dt);
    EXPECT_FLOAT_EQ(m.current()->timeSinceEntered(), k_dt);
    EXPECT_FLOAT_EQ(m.last()->timeSinceEntered(), k_dt);
}

// A switch from inside OnEnter or OnExit runs at once, nested; the outer switch reads `current` again
// afterwards, so its events name whatever state the nested one left current.
struct NestedCase {
    // Becomes the last part of the test's name, so it may contain only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> states;
    // Index given to the outer Change. The nested switch is started by the state class itself.
    int request;
    Journal journal;
    const char* current;
    const char* last;
    // googletest finds this by its name and prints the case's name in reports instead of dumping
    // its contents.
    friend void PrintTo(const NestedCase& c, std::ostream* os) { *os << c.name; }
};

// Adds a parameter to the ordinary fixture, so each case runs with a runtime and hero of its own.
class NestedSwitch : public EntityStateMachine, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(NestedSwitch, RunsAtOnceAndTheOuterSwitchReportsTheNewerState) {
    const NestedCase& c = GetParam();
    auto& m = Build(c.states);
    // Watching starts after start-up, so the journal holds just the outer switch and whatever it
    // sets off.
    Watch(m);

    m.Change(c.request);

    EXPECT_THAT(hero.journal, ElementsAreArray(c.journal));
    EXPECT_EQ(m.current()->type().name(), c.current);
    EXPECT_EQ(m.last()->type().name(), c.last);
}

// In FromOnEnter the nested switch completes first, so the outer one announces Walk a second time
// and never announces Bounce as entered. In FromOnExit the outer switch goes on to its own target
// after the nested one has left Jump current: the manager reports Jump as left, but Jump's own
// exit event and hook don't run. ExitSwitch's exit hook runs twice there, once for each switch.
INSTANTIATE_TEST_SUITE_P(
    EntityStateMachine, NestedSwitch,
    ::testing::Values(
        NestedCase{"FromOnEnter",
                   {"IdleTestState", "BounceTestState", "WalkTestState"},
                   1,
                   {"IdleTestState.onExit raised", "IdleTestState.OnExit", "manager onExit.IdleTestState",
                    "BounceTestState.onEnter raised", "BounceTestState.OnEnter",
                    // nested: Bounce → Walk
                    "BounceTestState.onExit raised", "BounceTestState.OnExit", "manager onExit.BounceTestState",
                    "WalkTestState.onEnter raised", "WalkTestState.OnEnter", "manager onEnter.WalkTestState",
                    "manager.onChange",
                    // the outer switch finishes
                    "manager onEnter.WalkTestState", "manager.onChange"},
                   "WalkTestState",
                   "BounceTestState"},
        NestedCase{"FromOnExit",
                   {"ExitSwitchTestState", "WalkTestState", "JumpTestState"},
                   1,
                   {"ExitSwitchTestState.onExit raised", "ExitSwitchTestState.OnExit",
                    // nested: ExitSwitch → Jump
                    "ExitSwitchTestState.onExit raised", "ExitSwitchTestState.OnExit",
                    "manager onExit.ExitSwitchTestState", "JumpTestState.onEnter raised", "JumpTestState.OnEnter",
                    "manager onEnter.JumpTestState", "manager.onChange",
                    // the outer switch finishes, leaving Jump
                    "manager onExit.JumpTestState", "WalkTestState.onEnter raised", "WalkTestState.OnEnter",
                    "manager onEnter.WalkTestState", "manager.onChange"},
                   "WalkTestState",
                   "JumpTestState"}),
    [](const ::testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

TEST_F(EntityStateMachine, RepeatedClassesAreAllIndexableAndTheFirstIsReachedByClass) {
    auto& m = Build({"IdleTestState", "WalkTestState", "WalkTestState", "RunTestState"});
    ASSERT_EQ(m.list().size(), 4u);
    // Listing a class twice gives two separate objects, not one object shared by two indices.
    EXPECT_NE(m.list()[1].get(), m.list()[2].get());

    // The second Walk can be reached by index, but not by class: the request by class below goes
    // to the first Walk at index 1, even though a Walk is already current.
    m.Change(2);
    EXPECT_EQ(m.index(), 2);
    EXPECT_TRUE(m.IsCurrentOfType<WalkTestState>());
    m.Change<WalkTestState>();
    EXPECT_EQ(m.index(), 1);
    EXPECT_EQ(m.lastIndex(), 2);

    // Exact classes: a subclass is neither its base nor reached through it.
    m.Change<RunTestState>();
    EXPECT_EQ(m.index(), 3);
    // Run derives from Walk, and both derive from TestState. Type queries compare the exact class,
    // so neither base matches while Run is current.
    EXPECT_FALSE(m.IsCurrentOfType<WalkTestState>());
    EXPECT_TRUE(m.IsCurrentOfType<RunTestState>());
    EXPECT_FALSE(m.IsCurrentOfType<TestState>());
    EXPECT_TRUE(m.ContainsStateOfType<RunTestState>());
    EXPECT_FALSE(m.ContainsStateOfType<JumpTestState>());
    EXPECT_FALSE(m.ContainsStateOfType<TestState>());

    // Each state object keeps its own fields between visits.
    m.Change<WalkTestState>();
    // The first Walk was entered twice, both times by class; the second was entered once, through
    // index 2.
    EXPECT_EQ(static_cast<TestState*>(m.list()[1].get())->visits, 2);
    EXPECT_EQ(static_cast<TestState*>(m.list()[2].get())->visits, 1);
}

TEST_F(EntityStateMachine, AListNamingAnUnknownClassIsNotBuilt) {
    ErrorCapture log;
    auto& m = Add({"IdleTestState", "NoSuchTestState", "WalkTestState"});
    m.states.push_back("WalkTestState");  // unqualified: not an authored name
    rt.Frame(k_dt);

    // One bad name rejects the whole list. Idle and Walk are valid but are not built, because
    // leaving out entries would shift the indices of those that follow.
    EXPECT_TRUE(m.list().empty());
    EXPECT_EQ(m.current(), nullptr);
    EXPECT_EQ(m.index(), -1);
    // With nothing built, requests by index and by class are dropped, and the hero's update has no
    // state to step.
    m.Change(0);
    m.Change<IdleTestState>();
    rt.Frame(k_dt);
    EXPECT_TRUE(hero.journal.empty());

    // The messages are joined so that the checks don't depend on how they are split into entries
    // or on their order.
    std::string all;
    for (auto& e : log.errors) all += e + "\n";
    EXPECT_THAT(all, HasSubstr("\"KESTRELBAY.StrideKit.NoSuchTestState\""));
    EXPECT_THAT(all, HasSubstr("\"WalkTestState\" (authored names read \"KESTRELBAY.StrideKit.WalkTestState\")"));
}

TEST_F(EntityStateMachine, ManagerWithoutItsEntitySaysSoAndSwitchesNothing) {
    ErrorCapture log;
    // This object has a manager but no hero component, which is the entity the manager needs.
    auto& lone = rt.CreateObject("Lone").AddComponent<StateTestManager>();
    lone.states = {Authored("IdleTestState"), Authored("WalkTestState")};
    rt.Frame(k_dt);

    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_THAT(log.errors[0], HasSubstr("\"Lone\" has no entity"));
    // The list is still built and the first state chosen. What is missing is an entity to pass to
    // the hooks, so switching and stepping do nothing.
    EXPECT_EQ(lone.index(), 0);
    lone.Change(1);
    lone.Step();
    EXPECT_EQ(lone.index(), 0);
}

TEST(StateClassIdentity, NamesComparesAndBuildsFreshInstances) {
    auto a = EntityState<StateTestHero>::CreateFromString(Authored("WalkTestState"));
    auto b = EntityState<StateTestHero>::CreateFromString(Authored("WalkTestState"));
    // Stops here if either creation failed, since both pointers are dereferenced below.
    ASSERT_TRUE(a && b);
    // Each call builds a new object. Only the type is shared, so two managers never share a
    // state's fields.
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(dynamic_cast<WalkTestState*>(a.get()), nullptr);
    EXPECT_EQ(a->type(), StateType::Of<WalkTestState>());
    EXPECT_EQ(a->type(), b->type());
    EXPECT_NE(StateType::Of<RunTestState>(), StateType::Of<WalkTestState>());
    EXPECT_EQ(a->type().name(), "WalkTestState");
    EXPECT_EQ(a->type().qualifiedName(), "KESTRELBAY.StrideKit.WalkTestState");
    // Registered with a qualified C++ spelling, still authored by the class name alone.
    EXPECT_EQ(StateType::Of<ExitSwitchTestState>().qualifiedName(), "KESTRELBAY.StrideKit.ExitSwitchTestState");

    // A class never registered still has an identity, named after its C++ class, but no authored name.
    UnregisteredTestState loose;
    EXPECT_EQ(loose.type(), StateType::Of<UnregisteredTestState>());
    EXPECT_EQ(loose.type().name(), "UnregisteredTestState");
    // Its qualified name isn't in the registry, so such a class can be used and compared in code
    // but can't be authored.
    EXPECT_EQ(StateClasses::Find(loose.type().qualifiedName()), nullptr);

    // A default identity stands for no class: it tests false and has an empty name.
    EXPECT_FALSE(StateType());
    EXPECT_EQ(StateType().name(), "");
}

TEST(StateClassIdentity, ANameBelongsToOneClass) {
    ErrorCapture log;
    // The name is already taken, so registration returns false and logs an error, and the first
    // owner keeps the name. The checks below confirm that creating by that name still gives a Walk
    // and that the rejected class keeps its C++ name.
    EXPECT_FALSE(RegisterStateClass<UnregisteredTestState>("WalkTestState"));
    EXPECT_THAT(log.errors, ElementsAre(HasSubstr("\"KESTRELBAY.StrideKit.WalkTestState\" registered twice")));
    auto made = EntityState<StateTestHero>::CreateFromString(Authored("WalkTestState"));
    EXPECT_NE(dynamic_cast<WalkTestState*>(made.get()), nullptr);
    EXPECT_EQ(StateType::Of<UnregisteredTestState>().name(), "UnregisteredTestState");

    std::vector<const StateClassInfo*> offered;
    // Collects the classes registered for this entity type, which is the set a hero's list can be
    // authored from.
    StateClasses::Registered(typeid(StateTestHero), offered);
    std::vector<std::string_view> names;
    for (auto* info : offered) names.push_back(info->name);
    // A superset check, because the test binary registers other states for the hero as well.
    EXPECT_THAT(names, ::testing::IsSupersetOf({"IdleTestState", "WalkTestState", "RunTestState"}));
    EXPECT_THAT(names, ::testing::Not(::testing::Contains("UnregisteredTestState")));
}

TEST_F(EntityStateMachine, SwitchingAndSteppingAllocateNothing) {
    // Created before Build, whose single frame starts the listener together with the manager. It
    // sits on a child of the hero and finds the manager from there.
    auto& listener = rt.CreateObject("Dust", &heroObject.transform()).AddComponent<EntityStateManagerListener>();
    listener.states = {"JumpTestState", "WalkTestState"};
    int entered = 0, changes = 0;
    listener.onEnter.AddListener([&] { ++entered; });
    auto& m = Build({"IdleTestState", "WalkTestState", "JumpTestState", "RunTestState"});
    m.events.onChange.AddListener(listener, [&] { ++changes; });
    for (auto& s : m.list()) s->onEnter.AddListener([&] { ++changes; });
    // Journal entries are strings and would allocate, which would hide what switching itself does.
    hero.recording = false;

    // Counting starts only now, after every object, state and subscription has been created.
    test_support::AllocationCounter allocations;
    for (int i = 0; i < 200; ++i) {
        // Runs through all four indices, and sometimes enters the current state again: each round
        // ends in Walk, so i = 1 switches from Walk to Walk. That counts as a full switch too.
        m.Change(i % 4);
        m.Step();
        m.Change<JumpTestState>();
        m.Change(m.list()[1].get());
        m.Step();
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Each round makes three switches, and each raises onChange and the new state's onEnter: 200 *
    // 3 * 2 = 1200.
    EXPECT_EQ(changes, 200 * 3 * 2);
    EXPECT_EQ(entered, 200 * 2 + 200 / 2);  // Jump and Walk each round, and Change(i % 4) lands on one of them every other round
}

TEST(EntityStateScene, AuthoredStatesEventsAndListenerWorkTogether) {
    engine::Runtime rt(engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/entity"});
    std::vector<engine::AssetError> errors;
    // On failure the first asset error is printed, if there is one; the test stops because what
    // follows needs the loaded hero.
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("hero", errors)) << (errors.empty() ? "" : errors[0].ToString());
    // Loading creates the components; this frame builds the state list and makes Idle current.
    rt.Frame(k_dt);

    engine::SceneObject* heroObject = rt.FindObjectByName("Hero");
    ASSERT_NE(heroObject, nullptr);
    auto& m = *heroObject->GetComponent<StateTestManager>();
    auto& counter = *rt.FindObjectByName("Counter")->GetComponent<StateTestCounter>();

    ASSERT_EQ(m.list().size(), 4u);
    EXPECT_TRUE(m.IsCurrentOfType<IdleTestState>());

    m.Change<JumpTestState>();  // the listener's state: entered
    m.Change(3);                // left, for the second Walk
    m.Change<JumpTestState>();
    // The counters are driven by event connections authored in the scene, not by code here. Three
    // switches give three changes; Jump is entered twice but left once, because the last switch
    // ends in it.
    EXPECT_EQ(counter.changed, 3);
    EXPECT_EQ(counter.entered, 2);
    EXPECT_EQ(counter.exited, 1);
    EXPECT_EQ(m.index(), 2);
}

TEST(EntityStateScene, UnknownStateNamesAreReportedWhereTheyAreAuthored) {
    engine::Runtime rt(engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/entity"});
    std::vector<engine::AssetError> errors;
    // The load reports failure, yet the objects it could build stay in the runtime, and the end of
    // this test relies on that.
    EXPECT_FALSE(rt.sceneManager().LoadSceneNow("unknown_states", errors));
    std::vector<std::string> reported;
    for (auto& e : errors) reported.push_back(e.file + " " + e.path);
    // Every bad name gets its own error, with the file and the path down to the entry in the list.
    // Entries count from 0, so the first state is accepted and the second and third are reported.
    EXPECT_THAT(reported, ElementsAre("scenes/unknown_states.json /objects/0/components/1/states/1",
                                      "scenes/unknown_states.json /objects/0/components/1/states/2"));
    EXPECT_THAT(errors[0].message, HasSubstr("\"KESTRELBAY.StrideKit.NoSuchTestState\""));
    EXPECT_THAT(errors[0].message, HasSubstr("registered TestState"));

    // What was built still runs, as authored: the manager refuses the list and never has a state.
    ErrorCapture log;
    // The log was set up after the load, so the errors it holds come from this frame, in which the
    // manager tries to build its list.
    rt.Frame(k_dt);
    auto& m = *rt.FindObjectByName("Hero")->GetComponent<StateTestManager>();
    EXPECT_EQ(m.current(), nullptr);
    EXPECT_FALSE(log.errors.empty());
}

}  // namespace
}  // namespace KESTRELBAY::StrideKit::state_test
