// The game started straight into a level from the command line, driven by the level's recorded input:
// the report holds the level and what the run collected, and the mode's slot holds the run's bests.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;

// `report` stays null when the run wrote no file, and `status` stays -1 until the command has
// returned. `dir` outlives the run, so a test can still look at the files in it.
struct StrideRun {
    int status = -1;
    nlohmann::json report;
    std::filesystem::path dir;
};

// Runs the binary through the shell and waits for it to end. `arguments` is pasted in unquoted, so
// the shell splits it at spaces. Names must differ within one test, since each call empties the
// folder of its name first.
StrideRun RunStride(const std::string& name, const std::string& arguments) {
    StrideRun run;
    // Unique to this process: suites of other checkouts may run on the same machine at once.
    run.dir = std::filesystem::temp_directory_path() / ("stride_e2e_gameplay_" + name + "-" + std::to_string(::getpid()));
    // Process ids get reused: a folder kept from an earlier failure could otherwise supply an old
    // report or slot.
    std::filesystem::remove_all(run.dir);
    std::filesystem::create_directories(run.dir);
    const std::string report = (run.dir / "r.json").string();
    const std::string command = std::string(STRIDE_BINARY) + " --data-dir " + (run.dir / "data").string() + " " +
                                arguments + " --report " + report + " > " + (run.dir / "out.txt").string() + " 2>&1";
    run.status = std::system(command.c_str());
    std::ifstream in(report);
    // With exceptions off, a report cut short parses to a discarded value, for which is_object()
    // is false.
    if (in) run.report = nlohmann::json::parse(in, nullptr, false);
    return run;
}

// Kept for a look when the test failed.
void RemoveUnlessFailed(const StrideRun& run) {
    // HasFailure() covers the whole current test, so one failed check keeps the folder of every
    // run in it.
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.dir);
}

TEST(Gameplay, TheTutorialsFirstLevelFromTheCommandLineReportsWhatTheRunCollected) {
    const StrideRun run = RunStride("tutorial0", "--mode TUTORIAL --level 0 --headless --replay " + k_assets +
                                               "/replays/gameplay-tutorial-0.json");
    ASSERT_EQ(run.status, 0) << (run.dir / "out.txt");
    const nlohmann::json& r = run.report;
    // `r` is const, so operator[] cannot add a missing key as it would on a mutable value; the
    // lookups below need a real object.
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["scene"], "gameplay");
    EXPECT_EQ(r["mode"], "TUTORIAL");
    EXPECT_EQ(r["level"], 0);
    EXPECT_EQ(r["coins"], 3);
    EXPECT_EQ(r["stars"], nlohmann::json::array({true, true, true}));
    EXPECT_GT(r["time"].get<double>(), 5);
    // Both values come from the same report, so the check does not depend on the machine's speed.
    EXPECT_LT(r["time"].get<double>(), r["simulated_seconds"].get<double>()) << "the clock stopped at the finish";
    EXPECT_EQ(r["player"]["health"], 3) << "a clean run: over the hazard, not into it";
    EXPECT_TRUE(std::filesystem::exists(run.dir / "data" / "save_0.data")) << "the finish saved the slot";
    RemoveUnlessFailed(run);
}

TEST(Gameplay, AnotherModesLevelStartsAtItsOwnStartPoint) {
    // No replay is given: the 30 frames pass without recorded input, so position and counts are
    // still those of the start.
    const StrideRun run = RunStride("advance1", "--mode ADVANCE --level 1 --headless --frames 30");
    ASSERT_EQ(run.status, 0) << (run.dir / "out.txt");
    EXPECT_EQ(run.report["mode"], "ADVANCE");
    EXPECT_EQ(run.report["level"], 1);
    EXPECT_EQ(run.report["coins"], 0);
    EXPECT_EQ(run.report["stars"], nlohmann::json::array({false, false, false}));
    EXPECT_NEAR(run.report["player"]["position"][2].get<double>(), 500, 0.1);
    RemoveUnlessFailed(run);
}

TEST(Gameplay, AnUnknownModeOrLevelStopsTheStart) {
    const StrideRun badMode = RunStride("badmode", "--mode EXPERT --headless --frames 1");
    const StrideRun badLevel = RunStride("badlevel", "--mode STARTER --level 9 --headless --frames 1");
    EXPECT_NE(badMode.status, 0);
    EXPECT_NE(badLevel.status, 0);
    RemoveUnlessFailed(badMode);
    RemoveUnlessFailed(badLevel);
}

}  // namespace
