// The INFINITE_RUNNER levels played by the real binary, headless, on their recorded input: each replay
// runs its level's authored stretch and on into the endless course laid from a fixed seed, for a fixed
// distance, with every star and without a hit. A course that stops being passable on that seed, or a
// stretch whose stars can no longer be reached, fails here. A run ends at game over, which keeps the best
// distance in the slot's level record for the next run.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;

struct StrideRun {
    int status = -1;
    nlohmann::json report;
    fs::path dir;
};

// A data folder of its own per process and per name; `data` shares one between runs.
StrideRun RunStride(const std::string& name, const std::string& arguments, const fs::path& data = {}) {
    StrideRun run;
    run.dir = fs::temp_directory_path() / ("stride_e2e_runner_" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(run.dir);
    fs::create_directories(run.dir);
    const std::string report = (run.dir / "r.json").string();
    const fs::path dataDir = data.empty() ? run.dir / "data" : data;
    const std::string command = std::string(STRIDE_BINARY) + " --data-dir " + dataDir.string() + " " + arguments +
                                " --report " + report + " > " + (run.dir / "out.txt").string() + " 2>&1";
    run.status = std::system(command.c_str());
    std::ifstream in(report);
    if (in) run.report = nlohmann::json::parse(in, nullptr, false);
    return run;
}

void RemoveUnlessFailed(const StrideRun& run) {
    if (!::testing::Test::HasFailure()) fs::remove_all(run.dir);
}

std::string ReplayArguments(int level, int seed, const std::string& replay) {
    return "--mode INFINITE_RUNNER --level " + std::to_string(level) + " --seed " + std::to_string(seed) +
           " --headless --replay " + replay;
}

struct LevelCase {
    int level;
    int seed;          // the level's own seed in the scene, given on the command line as well
    float distance;    // the replay covers at least this much of the course
    int coins;         // the stretch's coins and those on the course up to there, give or take a few missed
};

TEST(InfiniteRunnerLevels, EachReplayCoversItsDistanceOnItsSeedWithEveryStarAndAlive) {
    const LevelCase cases[] = {{0, 1, 300, 60}, {1, 2, 300, 60}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const std::string replay = k_assets + "/replays/infinite_runner-" + std::to_string(c.level) + ".json";
        const StrideRun run = RunStride("level" + std::to_string(c.level), ReplayArguments(c.level, c.seed, replay));
        ASSERT_EQ(run.status, 0) << (run.dir / "out.txt");
        const nlohmann::json& r = run.report;
        ASSERT_TRUE(r.is_object()) << (run.dir / "out.txt");
        EXPECT_EQ(r["mode"], "INFINITE_RUNNER");
        EXPECT_EQ(r["level"], c.level);
        EXPECT_GE(r["coins"].get<int>(), c.coins);
        EXPECT_EQ(r["stars"], nlohmann::json::array({true, true, true}));
        ASSERT_TRUE(r["player"].is_object());
        EXPECT_EQ(r["player"]["alive"], true);
        EXPECT_EQ(r["player"]["health"], 3) << "a clean run: over every hazard";
        EXPECT_EQ(r["retries"], 3);
        ASSERT_TRUE(r["runner"].is_object());
        EXPECT_EQ(r["runner"]["seed"], c.seed);
        EXPECT_GE(r["runner"]["distance"].get<double>(), c.distance);
        EXPECT_GE(r["runner"]["best_distance"].get<double>(), r["runner"]["distance"].get<double>());
        // Chunks behind are taken back: what is in play stays a window, not the whole way run.
        EXPECT_LT(r["runner"]["chunks_in_play"].get<int>(), r["runner"]["chunks_placed"].get<int>());
        RemoveUnlessFailed(run);
    }
}

// Turning back after the replay ends, the player runs off where the chunks behind were taken back, and
// again from each respawn, until the retries are gone: game over saves the slot, whose level record then holds the best distance (as minus the distance in the
// record's time), and the next run starts from it, a best the short run does not beat.
TEST(InfiniteRunnerLevels, GameOverKeepsTheBestDistanceForTheNextRun) {
    const fs::path dir = fs::temp_directory_path() / ("stride_e2e_runner_best-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = dir / "data";
    nlohmann::json replay;
    {
        std::ifstream in(k_assets + "/replays/infinite_runner-0.json");
        replay = nlohmann::json::parse(in, nullptr, false);
    }
    ASSERT_TRUE(replay.is_object());
    replay["steps"].push_back({{"frames", 4000}, {"Movement", {-1, 0}}});
    const fs::path longRun = dir / "long.json";
    std::ofstream(longRun) << replay.dump();
    nlohmann::json walk = {{"version", 1}, {"fixed_dt", 1.0 / 60}, {"steps", nlohmann::json::array()}};
    walk["steps"].push_back({{"frames", 30}});
    walk["steps"].push_back({{"frames", 2000}, {"Movement", {1, 0}}});
    const fs::path shortRun = dir / "short.json";
    std::ofstream(shortRun) << walk.dump();

    const StrideRun first = RunStride("best_long", ReplayArguments(0, 1, longRun.string()), data);
    ASSERT_EQ(first.status, 0) << (first.dir / "out.txt");
    ASSERT_TRUE(first.report.is_object());
    EXPECT_EQ(first.report["retries"], 0) << "the run ended in game over";
    EXPECT_EQ(first.report["player"]["alive"], false);
    const double best = first.report["runner"]["best_distance"].get<double>();
    EXPECT_GE(best, 300);

    const StrideRun second = RunStride("best_short", ReplayArguments(0, 1, shortRun.string()), data);
    ASSERT_EQ(second.status, 0) << (second.dir / "out.txt");
    ASSERT_TRUE(second.report.is_object());
    EXPECT_LT(second.report["runner"]["distance"].get<double>(), 100) << "it walked into the first gap";
    EXPECT_NEAR(second.report["runner"]["best_distance"].get<double>(), best, 0.01) << "the best came from the slot";
    EXPECT_EQ(second.report["stars"], nlohmann::json::array({true, true, true})) << "the stars, kept with the game over";

    // The slot reads back as any other: the record's time holds minus the best distance.
    const std::string show = std::string(STRIDE_BINARY) + " save show 3 --json --data-dir " + data.string() + " > " +
                             (dir / "slot.json").string() + " 2>&1";
    ASSERT_EQ(std::system(show.c_str()), 0);
    std::ifstream in(dir / "slot.json");
    const nlohmann::json slot = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(slot.is_object());
    EXPECT_NEAR(slot["levels"][0]["time"].get<double>(), -best, 0.01);
    EXPECT_EQ(slot["levels"][1]["locked"], true) << "300 m of the night run do not open the canyon run";
    RemoveUnlessFailed(first);
    RemoveUnlessFailed(second);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
