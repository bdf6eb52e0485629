/*
 * Checks how a stats manager picks its current parameter set: none before the first frame, the
 * first of its list after it, then whichever index in range Change is given. The fixture's tests
 * fill the manager's list in code with two sets held by the runtime's assets. The scene test loads
 * a manager whose sets are named by asset path instead.
 */
#include "StateTestSupport.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace KESTRELBAY::StrideKit::state_test {
namespace {

constexpr float k_dt = 1.0f / 60.0f;

class EntityStatsManagerTest : public ::testing::Test {
protected:
    StateTestStats& Make(const char* path, float speed) {
        auto stats = std::make_unique<StateTestStats>();
        stats->speed = speed;
        return static_cast<StateTestStats&>(*rt.assets().Add(path, std::move(stats)));
    }

    // Must stay the first member: members are initialised in order, and the three references below
    // are made from it.
    engine::Runtime rt;
    StateTestStats& slow = Make("settings/slow.json", 2);
    StateTestStats& fast = Make("settings/fast.json", 8);
    StateTestStatsManager& manager = rt.CreateObject("Hero").AddComponent<StateTestStatsManager>();
};

TEST_F(EntityStatsManagerTest, FirstSetIsCurrentFromStartUp) {
    manager.stats = {&slow, &fast};
    // The list alone selects nothing; the first set becomes current in the first frame.
    EXPECT_EQ(manager.current(), nullptr);
    rt.Frame(k_dt);
    EXPECT_EQ(manager.current(), &slow);
}

TEST_F(EntityStatsManagerTest, ChangeTakesOnlyIndexesInRange) {
    struct Case {
        int to;
        StateTestStats* expected;
    };
    manager.stats = {&slow, &fast};
    rt.Frame(k_dt);
    // The rows share one manager, so each starts where the last ended: -1 and 2 must leave fast in
    // place, and 0 goes back to slow.
    const Case cases[] = {{1, &fast}, {1, &fast}, {-1, &fast}, {2, &fast}, {0, &slow}, {0, &slow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        manager.Change(c.to);
        EXPECT_EQ(manager.current(), c.expected);
    }
}

TEST_F(EntityStatsManagerTest, WithoutSetsThereIsNoCurrentSet) {
    rt.Frame(k_dt);
    manager.Change(0);
    EXPECT_EQ(manager.current(), nullptr);
}

TEST(EntityStatsScene, SetsAreAuthoredAsSharedAssetPaths) {
    engine::Runtime rt(engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/entity"});
    std::vector<engine::AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("hero", errors)) << (errors.empty() ? "" : errors[0].ToString());
    rt.Frame(k_dt);
    auto& stats = *rt.FindObjectByName("Hero")->GetComponent<StateTestStatsManager>();
    ASSERT_EQ(stats.stats.size(), 2u);
    EXPECT_EQ(stats.current()->speed, 2);
    stats.Change(1);
    EXPECT_EQ(stats.current()->speed, 8);
    // Shared by reference: the manager's set is the asset every other reader loads.
    EXPECT_EQ(stats.current(), rt.assets().Load<StateTestStats>("settings/fast.json", errors));
}

}  // namespace
}  // namespace KESTRELBAY::StrideKit::state_test
