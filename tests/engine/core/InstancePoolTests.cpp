/*
 * Checks that a pool of prefab copies built ahead hands them out without building more, and takes
 * the unused ones with it when it goes. The fixture loads a prefab of two objects and makes a hand
 * to attach copies to. Probes in the prefab write to a shared journal, cleared before each test,
 * which shows when creation really runs.
 */
#include "Probe.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/InstancePool.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace engine;
using probe::Probe;

namespace {

// Looks for the exact line anywhere in the journal, so the order of lines does not matter.
bool Journaled(const std::string& entry) {
    return std::find(probe::Journal().begin(), probe::Journal().end(), entry) != probe::Journal().end();
}

class Pooled : public ::testing::Test {
protected:
    void SetUp() override {
        probe::Journal().clear();
        std::vector<AssetError> errors;
        prefab = rt.assets().Load<Prefab>("prefabs/pair.json", errors);
        ASSERT_TRUE(prefab);
        hand = &rt.CreateObject("Hand").transform();
        // Away from the origin, so a copy placed under the hand can be told from one left at zero.
        hand->SetPosition({4, 0, 0});
    }
    Runtime rt{RuntimeOptions{STRIDE_FIXTURE_DIR "/core"}};
    Prefab* prefab = nullptr;
    Transform* hand = nullptr;
};

TEST_F(Pooled, HandsOutTheCopiesBuiltAheadEachCreatedWhenTaken) {
    InstancePool pool;
    pool.Fill(*prefab, 2, hand);
    EXPECT_EQ(pool.available(), 2);
    EXPECT_FALSE(Journaled("first.Create")) << "a copy waiting in the pool is not created";
    // Counted after Fill, so it already includes the waiting copies.
    const size_t built = rt.activeScene().objectCount();

    SceneObject* a = pool.Take(hand);
    ASSERT_TRUE(a);
    EXPECT_EQ(rt.activeScene().objectCount(), built) << "taking a copy builds nothing";
    EXPECT_EQ(a->transform().parent(), hand);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_NEAR(a->transform().position().x, 4, 1e-6) << "at the prefab's local pose under the parent";
    EXPECT_TRUE(Journaled("first.Create") && Journaled("second.Create") && Journaled("first.Enable"));
    Probe* first = a->GetComponent<Probe>();
    // A reference still pointing at the prefab or at another copy would fail the next check.
    ASSERT_TRUE(first && first->buddy);
    EXPECT_EQ(&first->buddy->transform(), a->transform().GetChild(0)) << "wired within its own copy";

    SceneObject* b = pool.Take(hand);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(rt.activeScene().objectCount(), built);
    EXPECT_EQ(pool.available(), 0);

    // Empty: a new copy, as Instantiate makes it.
    SceneObject* c = pool.Take(hand);
    ASSERT_TRUE(c);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // Each copy is two objects, a root and its child.
    EXPECT_EQ(rt.activeScene().objectCount(), built + 2);
    EXPECT_EQ(c->transform().parent(), hand);
}

TEST_F(Pooled, CopiesNotHandedOutGoWithThePool) {
    const size_t before = rt.activeScene().objectCount();
    SceneObject* taken = nullptr;
    {
        InstancePool pool;
        pool.Fill(*prefab, 3, hand);
        taken = pool.Take(hand);
    }
    // Destroyed objects leave at the end of a frame, so one has to run before counting. Of six
    // objects built, four go.
    rt.Frame(1.0f / 60.0f);
    EXPECT_EQ(rt.activeScene().objectCount(), before + 2) << "only the copy handed out (two objects) stays";
    EXPECT_TRUE(taken->activeInHierarchy());
    EXPECT_FALSE(Journaled("first.Destroy")) << "copies never created get no destroy call";
}

}  // namespace
