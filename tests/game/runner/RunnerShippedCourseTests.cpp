// The shipped endless courses: each INFINITE_RUNNER level's course (its chunk prefabs and its settings as
// the gameplay scene has them, the player's shipped jump) over a thousand seeds, checked joint by joint.

#include "game/player/PlayerStats.h"
#include "game/runner/RunnerChunk.h"
#include "game/runner/RunnerGenerator.h"
#include "game/runner/RunnerReach.h"

#include "engine/assets/Asset.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The scene file is opened through this path with a plain stream, while the stats and the chunk
// prefabs go through the runtime's asset database by paths relative to its root.
const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;

// The RunnerCourse components of the gameplay scene, wherever they sit.
void FindCourses(const nlohmann::json& node, std::vector<nlohmann::json>& out) {
    // The search goes depth first through objects and arrays, and plain values end it. A match is
    // copied out whole, and its own members are still searched.
    if (node.is_object()) {
        // An object without a type yields the empty text and is passed by. A type that is there
        // but is not a string would throw here.
        if (node.value("type", "") == "RunnerCourse") out.push_back(node);
        for (const auto& [key, value] : node.items()) FindCourses(value, out);
    } else if (node.is_array()) {
        for (const auto& value : node) FindCourses(value, out);
    }
}

TEST(RunnerShippedCourse, EveryLevelsCourseIsPassableOverAThousandSeeds) {
    std::ifstream in(k_assets + "/scenes/gameplay.json");
    // Exceptions are turned off, so a missing or malformed file gives a discarded value that the
    // next line turns into a test failure.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(scene.is_discarded());
    std::vector<nlohmann::json> courses;
    FindCourses(scene, courses);
    // Without a lower bound on the count, a search that found no course would let the loop below
    // pass without checking anything.
    ASSERT_GE(courses.size(), 2u) << "one course per INFINITE_RUNNER level";

    engine::Runtime rt;
    std::vector<engine::AssetError> errors;
    const auto* stats = rt.assets().Load<KESTRELBAY::StrideKit::PlayerStats>("settings/PlayerStats.json", errors);
    ASSERT_NE(stats, nullptr);
    const RunnerReach reach = RunnerReach::FromStats(*stats);

    for (const nlohmann::json& course : courses) {
        // The scene's own seed just labels the failure messages; the seeds under test are the 1 to
        // 1000 of the loop below.
        SCOPED_TRACE("course of seed " + std::to_string(course.value("seed", 1)));
        std::vector<RunnerChunkShape> shapes;
        // The generator names a chunk by its index in this list, so shapes must keep the scene's
        // order. A chunk that fails to load ends the test, since skipping it would shift the
        // indexes after it.
        for (const auto& path : course.at("chunks")) {
            const auto* prefab = rt.assets().Load<engine::Prefab>(path.get<std::string>(), errors);
            ASSERT_NE(prefab, nullptr) << path;
            engine::SceneObject* object = engine::Instantiate(*prefab);
            ASSERT_NE(object, nullptr) << path;
            const RunnerChunk* chunk = object->GetComponent<RunnerChunk>();
            ASSERT_NE(chunk, nullptr) << path << " has no RunnerChunk on its root";
            shapes.push_back(chunk->Shape(path.get<std::string>()));
        }
        // The component's own defaults, where the scene leaves a setting out.
        RunnerCourseSettings settings;
        settings.rampDistance = course.value("rampDistance", settings.rampDistance);
        settings.checkpointEvery = course.value("checkpointEvery", settings.checkpointEvery);
        settings.reachMargin = course.value("reachMargin", settings.reachMargin);
        settings.maxGapShare = course.value("maxGapShare", settings.maxGapShare);
        settings.maxRiseShare = course.value("maxRiseShare", settings.maxRiseShare);
        settings.maxDrop = course.value("maxDrop", settings.maxDrop);
        settings.minHeight = course.value("minHeight", settings.minHeight);
        settings.maxHeight = course.value("maxHeight", settings.maxHeight);

        RunnerGenerator g;
        std::vector<std::string> rejected;
        g.Configure(shapes, reach, settings, &rejected);
        // The message is built just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(rejected.empty()) << "a shipped chunk is out of the player's reach: " << rejected.front();
        std::vector<int> used(shapes.size(), 0);
        for (uint64_t seed = 1; seed <= 1000; ++seed) {
            g.Reset(seed, 0, 0);
            // The previous exit starts at the same zeros that Reset gets, so the first chunk's gap
            // and rise are checked like those of later chunks.
            float exitZ = 0, exitY = 0;
            int sinceRest = 0;
            // 150 chunks: about 3 km, twice the distance to full difficulty.
            for (int i = 0; i < 150; ++i) {
                const RunnerPlacement p = g.Next();
                ASSERT_TRUE(g.usable(p.chunk)) << "seed " << seed << " chunk " << i;
                const RunnerChunkShape& c = shapes[static_cast<std::size_t>(p.chunk)];
                ++used[static_cast<std::size_t>(p.chunk)];
                // The reported gap must match the positions: after an exit at z 20, a gap of 3
                // means the next chunk starts at 23. The tolerance absorbs float rounding.
                ASSERT_NEAR(p.z - exitZ, p.gap, 1e-3) << "seed " << seed << " chunk " << i;
                ASSERT_NEAR(p.y - exitY, p.rise, 1e-3) << "seed " << seed << " chunk " << i;
                ASSERT_TRUE(reach.CanJump(p.gap, p.rise, settings.reachMargin))
                    << "seed " << seed << " chunk " << i << " (" << c.name << "): gap " << p.gap << " rise " << p.rise;
                // The jump inside the chunk has to pass with the same margin as the jump between
                // chunks.
                ASSERT_TRUE(reach.CanJump(c.innerGap, c.innerRise, settings.reachMargin)) << c.name;
                ASSERT_GE(p.z, c.minDistance - 1e-3) << c.name << " came before its distance";
                ASSERT_GE(p.y, settings.minHeight - 1e-3) << "seed " << seed;
                ASSERT_LE(p.y + c.exitHeight, settings.maxHeight + 1e-3) << "seed " << seed;
                sinceRest = c.checkpoint ? 0 : sinceRest + 1;
                // The count is of chunks since the last checkpoint. With checkpointEvery at 6,
                // five plain chunks may follow one another and the sixth must be a checkpoint.
                ASSERT_LT(sinceRest, settings.checkpointEvery) << "seed " << seed << " chunk " << i;
                exitZ = p.z + c.length;
                exitY = p.y + c.exitHeight;
            }
        }
        // Over 150,000 placements each chunk must turn up at least once, which catches one shut
        // out by its distance, height or reach.
        for (std::size_t k = 0; k < shapes.size(); ++k) EXPECT_GT(used[k], 0) << shapes[k].name << " never comes";
    }
}

}  // namespace
