#include "Probe.h"
#include "tests/support/AllocationCounter.h"

#include "engine/core/Runtime.h"
#include "engine/core/SequenceRunner.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

constexpr float k_dt = 1.0f / 60.0f;

struct Host : Component {
    std::vector<std::string> log;
    int ticks = 0;

    Sequence Steps(float wait, bool real) {
        log.push_back("begin");
        if (real) co_await WaitForSecondsRealtime{wait};
        else co_await WaitForSeconds{wait};
        log.push_back("after wait @" + std::to_string(Time::frameCount()));
    }
    Sequence Child() {
        log.push_back("child begin");
        co_await NextFrame{};
        log.push_back("child end");
    }
    Sequence Parent() {
        log.push_back("parent begin");
        co_await Child();
        log.push_back("parent end");
    }
    Sequence Forever() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Sequence StopsItself() {
        log.push_back("before stop");
        StopAllSequences();
        co_await NextFrame{};
        log.push_back("never");
    }
    Sequence Until(bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        log.push_back("flag seen");
    }
    // Starts Steps from inside its own Update, on the frame `startOnFrame`.
    uint64_t startOnFrame = 0;  // 0: never (frames count from 1)
    float startWait = 0;
    void Update() override {
        if (Time::frameCount() == startOnFrame) StartSequence(Steps(startWait, false));
    }
    // Nests `depth` levels; the innermost waits a frame when `wait`, the others never wait.
    int reached = 0;
    Sequence Nest(int depth, bool wait) {
        if (depth > 0) co_await Nest(depth - 1, wait);
        else if (wait) co_await NextFrame{};
        ++reached;
    }
    Sequence EndOfFrameThenNext() {
        co_await EndOfFrame{};
        log.push_back("end of frame " + std::to_string(Time::frameCount()));
    }
};

class Sequences : public ::testing::Test {
protected:
    Runtime rt;
    Host& host = rt.CreateObject("host").AddComponent<Host>();
};

TEST_F(Sequences, RunsSynchronouslyUpToTheFirstWaitAndZeroWaitCostsAFrame) {
    rt.Frame(k_dt);  // frame 1
    host.StartSequence(host.Steps(0.0f, false));
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin"}));
    rt.Frame(k_dt);  // frame 2: resumes here, not in frame 1
    EXPECT_EQ(host.log.back(), "after wait @2");
}

// The sequences step of a frame comes after its updates: a zero wait begun inside Update must still
// wait for the next frame, not resume in the sequences step that follows it. Also for a delay shorter
// than the frame, which has already "passed" by that step's clock.
TEST_F(Sequences, ZeroWaitStartedInsideUpdateResumesNextFrame) {
    for (float wait : {0.0f, k_dt * 0.5f}) {
        host.log.clear();
        host.startOnFrame = Time::frameCount() + 1;
        host.startWait = wait;
        rt.Frame(k_dt);
        ASSERT_EQ(host.log, (std::vector<std::string>{"begin"})) << "wait " << wait;
        rt.Frame(k_dt);
        EXPECT_EQ(host.log.back(), "after wait @" + std::to_string(host.startOnFrame + 1)) << "wait " << wait;
    }
}

TEST_F(Sequences, ScaledWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
    host.StartSequence(host.Steps(0.5f, false));
    auto& other = rt.CreateObject("other").AddComponent<Host>();
    other.StartSequence(other.Steps(0.5f, true));
    Time::SetTimeScale(0);
    for (int i = 0; i < 60; ++i) rt.Frame(k_dt);
    EXPECT_EQ(host.log.size(), 1u) << "scaled wait frozen";
    EXPECT_EQ(other.log.size(), 2u) << "real-time wait ran";
    Time::SetTimeScale(1);
    for (int i = 0; i < 31; ++i) rt.Frame(k_dt);
    EXPECT_EQ(host.log.size(), 2u);
}

TEST_F(Sequences, NestedSequenceResumesItsParent) {
    host.StartSequence(host.Parent());
    EXPECT_EQ(host.log, (std::vector<std::string>{"parent begin", "child begin"}));
    rt.Frame(k_dt);
    EXPECT_EQ(host.log, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
    EXPECT_EQ(rt.sequences().runningCount(), 0u);
}

// Nested sequences hand over through the runner, not by calling into each other: nesting as deep as this
// would overflow the stack if every level stayed on it.
TEST_F(Sequences, DeepNestingRunsInConstantStack) {
    constexpr int k_depth = 300000;
    host.StartSequence(host.Nest(k_depth, false));
    EXPECT_EQ(host.reached, k_depth + 1) << "all levels ran synchronously";
    host.reached = 0;
    host.StartSequence(host.Nest(k_depth, true));
    EXPECT_EQ(host.reached, 0);
    rt.Frame(k_dt);
    EXPECT_EQ(host.reached, k_depth + 1) << "the innermost wait ended, and every parent after it";
    EXPECT_EQ(rt.sequences().runningCount(), 0u);
}

TEST_F(Sequences, StopEndsTheSequenceForGood) {
    SequenceId id = host.StartSequence(host.Forever());
    rt.Frame(k_dt);
    EXPECT_EQ(host.ticks, 2);
    host.StopSequence(id);
    rt.Frame(k_dt);
    EXPECT_EQ(host.ticks, 2);

    host.StartSequence(host.StopsItself());
    rt.Frame(k_dt);
    rt.Frame(k_dt);
    EXPECT_EQ(host.log, (std::vector<std::string>{"before stop"})) << "a stopped sequence never runs the rest";
}

TEST_F(Sequences, DeactivationAndDestructionEndSequences) {
    host.StartSequence(host.Forever());
    host.sceneObject().SetActive(false);
    host.sceneObject().SetActive(true);
    rt.Frame(k_dt);
    EXPECT_EQ(host.ticks, 1) << "deactivation stopped it";

    auto& doomed = rt.CreateObject("doomed").AddComponent<Host>();
    doomed.StartSequence(doomed.Forever());
    Destroy(&doomed.sceneObject());
    rt.Frame(k_dt);
    rt.Frame(k_dt);
    EXPECT_EQ(rt.sequences().runningCount(), 0u);

    // A disabled component keeps its sequences: only the object's activity ends them.
    host.StartSequence(host.Forever());
    const int before = host.ticks;
    host.SetEnabled(false);
    rt.Frame(k_dt);
    EXPECT_EQ(host.ticks, before + 1);

    // An inactive object cannot start one.
    host.sceneObject().SetActive(false);
    EXPECT_EQ(host.StartSequence(host.Forever()), 0u);
}

TEST_F(Sequences, WaitUntilAndEndOfFrame) {
    bool flag = false;
    host.StartSequence(host.Until(&flag));
    rt.Frame(k_dt);
    EXPECT_TRUE(host.log.empty());
    flag = true;
    rt.Frame(k_dt);
    EXPECT_EQ(host.log, (std::vector<std::string>{"flag seen"}));

    host.log.clear();
    host.StartSequence(host.EndOfFrameThenNext());
    rt.Frame(k_dt);
    EXPECT_EQ(host.log, (std::vector<std::string>{"end of frame " + std::to_string(Time::frameCount())}));
}

// ---- delayed calls by operation name ----

struct Delayed : public ::testing::Test {
    void SetUp() override { probe::Journal().clear(); }
    Runtime rt;
    probe::Probe& p = [this]() -> probe::Probe& {
        auto& c = rt.CreateObject("p").AddComponent<probe::Probe>();
        c.label = "p";
        return c;
    }();
    int Pings() {
        int n = 0;
        for (auto& l : probe::Journal()) n += l == "p.Ping";
        return n;
    }
};

TEST_F(Delayed, OnceRepeatingCancelAndPending) {
    p.Invoke("Ping", 0.1f);
    EXPECT_TRUE(p.IsInvoking("Ping"));
    for (int i = 0; i < 5; ++i) rt.Frame(k_dt);
    EXPECT_EQ(Pings(), 0);
    rt.Frame(k_dt);
    rt.Frame(k_dt);
    EXPECT_EQ(Pings(), 1);
    EXPECT_FALSE(p.IsInvoking());

    p.InvokeRepeating("Ping", 0.0f, 0.25f);
    for (int i = 0; i < 50; ++i) rt.Frame(k_dt);  // 0, 0.25, 0.5, 0.75 s
    EXPECT_EQ(Pings(), 1 + 4);
    p.CancelInvoke("Ping");
    EXPECT_FALSE(p.IsInvoking("Ping"));
    for (int i = 0; i < 60; ++i) rt.Frame(k_dt);
    EXPECT_EQ(Pings(), 5);
}

TEST_F(Delayed, FreezeAtTimeScaleZeroAndSkipInactiveOwners) {
    p.Invoke("Ping", 0.05f);
    Time::SetTimeScale(0);
    for (int i = 0; i < 30; ++i) rt.Frame(k_dt);
    EXPECT_EQ(Pings(), 0);
    Time::SetTimeScale(1);
    for (int i = 0; i < 5; ++i) rt.Frame(k_dt);
    EXPECT_EQ(Pings(), 1);

    p.Invoke("Ping", 0.05f);
    p.sceneObject().SetActive(false);
    for (int i = 0; i < 10; ++i) rt.Frame(k_dt);
    p.sceneObject().SetActive(true);
    for (int i = 0; i < 10; ++i) rt.Frame(k_dt);
    EXPECT_EQ(Pings(), 1) << "an inactive object receives nothing";
}

TEST_F(Delayed, UnknownOrArgumentTakingOperationsAreRefused) {
    p.Invoke("NoSuchThing", 0);
    p.Invoke("Take", 0);
    EXPECT_FALSE(p.IsInvoking());
}

// Frames given back are handed out again by size, so a sequence started over and over allocates once.
TEST(SequenceFrames, AreReusedBySizeClass) {
    void* a = detail::AllocateFrame(200);
    detail::FreeFrame(a, 200);
    void* b = detail::AllocateFrame(250);  // the same class of room
    EXPECT_EQ(a, b);
    void* c = detail::AllocateFrame(1000);
    EXPECT_NE(c, b);
    std::memset(c, 0xab, 1000);
    detail::FreeFrame(b, 250);
    detail::FreeFrame(c, 1000);
    void* big = detail::AllocateFrame(1 << 20);  // past the pooled sizes: the heap each time
    std::memset(big, 0, 1 << 20);
    detail::FreeFrame(big, 1 << 20);
}

// A level's first pick-ups and falling platforms start their sequences in play: the entries, the frames
// and the delayed calls they take are there before the first of them.
TEST_F(Sequences, TheFirstSequencesStartedInPlayAllocateNothing) {
    rt.Frame(k_dt);
    test_support::AllocationCounter counter;
    for (int i = 0; i < 12; ++i) host.StartSequence(host.Nest(0, true));
    for (int i = 0; i < 3; ++i) rt.Frame(k_dt);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(host.reached, 12);
}

TEST_F(Sequences, RestartedSequencesRunFromTheTopInAReusedFrame) {
    for (int round = 0; round < 3; ++round) {
        host.log.clear();
        host.StartSequence(host.Parent());
        rt.Frame(k_dt);
        rt.Frame(k_dt);
        EXPECT_EQ(host.log, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}))
            << "round " << round;
    }
}

}  // namespace
