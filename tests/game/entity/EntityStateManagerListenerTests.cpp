/*
 * Checks which state changes an EntityStateManagerListener passes on, and from which manager. A
 * hero object gets a state manager with four states, a listener sits on it or below it, and one
 * frame starts everything before any switch is made. The switches then raise the listener's
 * onEnter and onExit, which the tests tally in a Counts.
 */
#include "StateTestSupport.h"

#include "game/entity/EntityStateManagerListener.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit::state_test {
namespace {

constexpr float k_dt = 1.0f / 60.0f;

// A hero with a manager of Idle, Walk, Jump and Run (a subclass of Walk).
StateTestManager& AddHero(engine::SceneObject& o) {
    // Recording is off because these tests read the listener's counts and never the hero's
    // journal.
    o.AddComponent<StateTestHero>().recording = false;
    auto& m = o.AddComponent<StateTestManager>();
    for (const char* n : {"IdleTestState", "WalkTestState", "JumpTestState", "RunTestState"}) m.states.push_back(Authored(n));
    return m;
}

struct Counts {
    int entered = 0, exited = 0;
};

// The lambdas keep a reference to c, so it must stay in place for as long as states are being
// switched.
Counts& Count(EntityStateManagerListener& l, Counts& c) {
    l.onEnter.AddListener([&c] { ++c.entered; });
    l.onExit.AddListener([&c] { ++c.exited; });
    return c;
}

struct NamesCase {
    const char* what;
    std::vector<std::string> states;
    int entered, exited;
};

TEST(EntityStateManagerListener, RaisesOnlyForTheExactShortNamesListed) {
    // Idle → Jump → Run → Walk → Idle
    const NamesCase cases[] = {
        {"one state", {"JumpTestState"}, 1, 1},
        {"a base class does not cover its subclass", {"WalkTestState"}, 1, 1},
        {"two states", {"IdleTestState", "RunTestState"}, 2, 2},
        {"names are case-sensitive", {"jumpteststate"}, 0, 0},
        {"qualified names are not short names", {"KESTRELBAY.StrideKit.JumpTestState"}, 0, 0},
        {"nothing listed", {}, 0, 0},
    };
    // Each case gets its own runtime, so no listener or current state carries over from the one
    // before.
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Runtime rt;
        auto& hero = rt.CreateObject("Hero");
        auto& m = AddHero(hero);
        auto& l = rt.CreateObject("Fx", &hero.transform()).AddComponent<EntityStateManagerListener>();
        l.states = c.states;
        Counts counts;
        Count(l, counts);
        // Start-up makes Idle current without entering it. Idle therefore counts an exit on the
        // first switch and an entry on the last, which with Run's one visit gives the 2 and 2 of
        // the "two states" case.
        rt.Frame(k_dt);

        m.Change<JumpTestState>();
        m.Change<RunTestState>();
        m.Change<WalkTestState>();
        m.Change<IdleTestState>();

        EXPECT_EQ(counts.entered, c.entered);
        EXPECT_EQ(counts.exited, c.exited);
    }
}

TEST(EntityStateManagerListener, ListensToTheNearestManagerFromItsOwnObjectUp) {
    engine::Runtime rt;
    auto& root = rt.CreateObject("Root");
    auto& rootManager = AddHero(root);
    auto& mid = rt.CreateObject("Mid", &root.transform());
    auto& midManager = AddHero(mid);
    auto& leaf = rt.CreateObject("Leaf", &mid.transform());
    auto& onRoot = root.AddComponent<EntityStateManagerListener>();
    auto& onLeaf = leaf.AddComponent<EntityStateManagerListener>();
    // Both listen for the same state, so only the choice of manager can make their counts differ.
    onRoot.states = onLeaf.states = {"JumpTestState"};
    Counts rootCounts, leafCounts;
    Count(onRoot, rootCounts);
    Count(onLeaf, leafCounts);
    rt.Frame(k_dt);

    midManager.Change<JumpTestState>();
    EXPECT_EQ(leafCounts.entered, 1);
    EXPECT_EQ(rootCounts.entered, 0);
    rootManager.Change<JumpTestState>();
    EXPECT_EQ(leafCounts.entered, 1);
    EXPECT_EQ(rootCounts.entered, 1);
}

TEST(EntityStateManagerListener, ADestroyedListenerIsNoLongerCalled) {
    engine::Runtime rt;
    auto& hero = rt.CreateObject("Hero");
    auto& m = AddHero(hero);
    auto& fx = rt.CreateObject("Fx", &hero.transform());
    auto& l = fx.AddComponent<EntityStateManagerListener>();
    l.states = {"JumpTestState"};
    Counts counts;
    Count(l, counts);
    rt.Frame(k_dt);
    m.Change<JumpTestState>();
    ASSERT_EQ(counts.entered, 1);

    engine::Destroy(&fx);
    // A frame runs after Destroy and before the next switches, which would raise both events if
    // the listener were still subscribed.
    rt.Frame(k_dt);
    m.Change<IdleTestState>();
    m.Change<JumpTestState>();
    EXPECT_EQ(counts.entered, 1);
    // Jump was current when the listener was destroyed, so even the exit matching the counted
    // entry must not arrive.
    EXPECT_EQ(counts.exited, 0);
}

}  // namespace
}  // namespace KESTRELBAY::StrideKit::state_test
