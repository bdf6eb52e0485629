/*
 * Checks how events call their listeners and how references to scene objects become empty. Events
 * are raised directly with Invoke, while a destroyed object leaves at the end of a frame, so tests
 * that destroy something run rt.Frame before they look again. Listener counts the calls it gets
 * and keeps the last value.
 */
#include "engine/core/Event.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Listener : Component {
    int calls = 0;
    int last = 0;
    void OnValue(int v) { ++calls; last = v; }
    void OnPing() { ++calls; }
};

TEST(Events, ListenerOfADestroyedComponentIsSkipped) {
    Runtime rt;
    Event<int> e;
    auto& keep = rt.CreateObject("keep").AddComponent<Listener>();
    auto& gone = rt.CreateObject("gone").AddComponent<Listener>();
    e.AddListener(&keep, &Listener::OnValue);
    e.AddListener(&gone, &Listener::OnValue);
    int lambdaCalls = 0;
    e.AddListener(gone, [&](int) { ++lambdaCalls; });  // a lambda owned by a component
    e.Invoke(1);
    // This does not remove the object yet; the frame below does. The second raise then skips both
    // listeners owned by gone.
    Destroy(&gone.sceneObject());
    rt.Frame(1 / 60.f);
    e.Invoke(2);
    EXPECT_EQ(keep.calls, 2);
    EXPECT_EQ(keep.last, 2);
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_EQ(e.listenerCount(), 1u);
}

TEST(Events, ChangingListenersDuringARaiseIsSafe) {
    Event<> e;
    std::vector<std::string> log;
    // The first lambda is added before this id exists, so it captures the variable by reference
    // and reads the id when the event is raised.
    ListenerId second = 0;
    e.AddListener([&] {
        log.push_back("first");
        e.RemoveListener(second);                           // not called in this raise any more
        e.AddListener([&] { log.push_back("added"); });     // first called by the next raise
    });
    second = e.AddListener([&] { log.push_back("second"); });
    e.AddListener([&] {
        log.push_back("third");
        // This also drops the listener added earlier in the same raise, which is why the second
        // raise calls nothing.
        e.RemoveAllListeners();
    });
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    e.Invoke();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(e.HasListeners());
}

TEST(Events, MemberListenersRemoveLikeDelegates) {
    Runtime rt;
    auto& l = rt.CreateObject("l").AddComponent<Listener>();
    Event<> e;
    e.AddListener(&l, &Listener::OnPing);
    e.AddListener(&l, &Listener::OnPing);
    e.RemoveListener(&l, &Listener::OnPing);  // one at a time
    e.Invoke();
    EXPECT_EQ(l.calls, 1);
    e.RemoveListener(&l, &Listener::OnPing);
    e.Invoke();
    EXPECT_EQ(l.calls, 1);
}

TEST(Events, NestedRaiseSeesTheSameListeners) {
    Event<int> e;
    std::vector<int> seen;
    e.AddListener([&](int v) {
        seen.push_back(v);
        // Each call raises again before returning: 1 raises 2, 2 raises 3, and 3 stops.
        if (v < 3) e.Invoke(v + 1);
    });
    e.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Refs, EmptyOnceTheTargetIsGone) {
    // Declared outside the block so that it can be read after the Runtime is gone too.
    Ref<SceneObject> outlives;
    {
        Runtime rt;
        auto& o = rt.CreateObject("o");
        Ref<SceneObject> r(o);
        Ref<Transform> t(o.transform());
        outlives = r;
        EXPECT_TRUE(r);
        Destroy(&o);
        EXPECT_TRUE(r) << "destruction waits for the end of the frame";
        rt.Frame(1 / 60.f);
        EXPECT_FALSE(r);
        EXPECT_FALSE(t);
        EXPECT_EQ(r.get(), nullptr);
    }
    EXPECT_FALSE(outlives);
}

}  // namespace
