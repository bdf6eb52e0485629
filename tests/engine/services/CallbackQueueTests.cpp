/*
 * Feeds the queue clock values by hand and checks which callbacks each Pump runs, so timing is
 * exact without sleeping. A callback runs inside a Pump whose time has reached post time plus
 * delay. The tests cover order, posting from within a callback, destroyed owners and posts from a
 * second thread.
 */
#include "engine/services/CallbackQueue.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(CallbackQueue, DeliversDueCallbacksInDueOrderAndLaterOnesLater) {
    engine::CallbackQueue q;
    std::vector<std::string> got;
    q.PostAfter(0, 0.5, [&] { got.push_back("b"); });
    q.PostAfter(0, 0.2, [&] { got.push_back("a"); });
    q.PostAfter(0, 0.5, [&] { got.push_back("c"); });  // same time: queue order
    q.Pump(0.1);
    EXPECT_TRUE(got.empty());
    q.Pump(0.5);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(q.pending(), 0u);
}

TEST(CallbackQueue, ACallbackQueuedWhilePumpingWaitsForTheNextPump) {
    engine::CallbackQueue q;
    int inner = 0;
    q.PostAfter(0, 0, [&] { q.PostAfter(0, 0, [&] { ++inner; }); });
    q.Pump(0);
    EXPECT_EQ(inner, 0);
    q.Pump(0);
    EXPECT_EQ(inner, 1);
}

TEST(CallbackQueue, DropsCallbacksWhoseOwnerWasDestroyed) {
    engine::Runtime rt;
    engine::SceneObject& a = rt.CreateObject("a");
    engine::SceneObject& b = rt.CreateObject("b");
    engine::CallbackQueue q;
    std::vector<std::string> got;
    q.PostAfter(0, 0, [&] { got.push_back("a"); }, a.life());
    q.PostAfter(0, 0, [&] { got.push_back("b"); }, b.life());
    engine::Destroy(&a);
    // Destroy alone leaves the object alive, so without this frame a's callback would still have a
    // living owner at the pump.
    rt.Frame(1.0 / 60);  // destruction happens at the end of the frame
    q.Pump(1);
    EXPECT_EQ(got, (std::vector<std::string>{"b"}));
}

TEST(CallbackQueue, PostsFromOtherThreadsArriveOnThePumpingThread) {
    engine::CallbackQueue q;
    const auto main = std::this_thread::get_id();
    int onMain = 0;
    std::thread worker([&] {
        // A plain int is enough, as the callbacks run in Pump after the join. The comparison adds
        // 1 when the ids match, so a total of 100 proves both delivery and thread.
        for (int i = 0; i < 100; ++i) q.Post([&] { onMain += std::this_thread::get_id() == main; });
    });
    worker.join();
    EXPECT_EQ(onMain, 0);
    q.Pump(0);
    EXPECT_EQ(onMain, 100);
}

}  // namespace
