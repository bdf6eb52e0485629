// The stride executable playing recorded input into a scene with the player: the same replay gives the
// same run, what it records plays back the same, and the trace has one line per frame.

#include "PlayerTestSupport.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the binary through the shell and appends what it prints to output, with stderr folded into
// stdout so that a failed check can show both. Returns the exit code, or -1 when the pipe can't be
// opened or the process ends without a normal exit, for example by a signal.
int RunStride(const std::string& args, std::string& output) {
    const std::string cmd = std::string(STRIDE_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    // The loop above reads to end of file first, so a child with much to print can't block on a
    // full pipe while pclose waits for it to end.
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With exceptions off, a missing or malformed file gives a discarded value instead of a throw; Run
// checks for that with is_discarded.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

class PlayerReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's directories.
        dir = fs::temp_directory_path() / ("stride-player-replay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // Walk, run and jump, crouch, spin, stomp from a jump, release.
        std::ofstream(dir / "walk.json") << R"({"version": 1, "fixed_dt": 0.0166667, "steps": [
            {"frames": 30},
            {"frames": 60, "Movement": [0.6, 0]},
            {"frames": 60, "Movement": [1, 0]},
            {"frames": 20, "Movement": [1, 0], "Jump": true},
            {"frames": 40, "Movement": [1, 0]},
            {"frames": 30, "Movement": [-1, 0]},
            {"frames": 5, "Jump": true},
            {"frames": 10},
            {"frames": 2, "Stomp": true},
            {"frames": 90},
            {"frames": 2, "Spin": true},
            {"frames": 40, "Crouch": true},
            {"frames": 30}]})";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the replay in the flat scene; the report without its wall-clock time.
    nlohmann::json Run(const fs::path& replay, const std::string& extra = "") {
        const fs::path report = dir / "report.json";
        // Without this, a second run that wrote no report would be judged by the first run's file.
        fs::remove(report);
        std::string output;
        const int code = RunStride("--headless --scene flat --assets " + player_test::AssetRoot().string() +
                                       " --data-dir " + (dir / "data").string() + " --replay " + replay.string() +
                                       " --report " + report.string() + " " + extra,
                                   output);
        EXPECT_EQ(code, 0) << output;
        nlohmann::json j = ReadJson(report);
        EXPECT_FALSE(j.is_discarded()) << output;
        // Elapsed real time differs between otherwise equal runs, so it goes before reports are
        // compared. The object check keeps erase from throwing on a discarded value.
        if (j.is_object()) j.erase("wall_seconds");
        return j;
    }

    fs::path dir;
};

TEST_F(PlayerReplay, SameReplaySameReport) {
    const nlohmann::json first = Run(dir / "walk.json");
    const nlohmann::json second = Run(dir / "walk.json");
    EXPECT_EQ(first, second);
    // The steps of walk.json add up to 30 + 60 + 60 + 20 + 40 + 30 + 5 + 10 + 2 + 90 + 2 + 40 + 30
    // = 419, so changing a step means changing this number.
    EXPECT_EQ(first["frames"], 419) << "the run ends with the replay's last step";
    const nlohmann::json& player = first["player"];
    ASSERT_TRUE(player.is_object()) << first.dump();
    EXPECT_GT(player["position"][2].get<double>(), 10) << "it walked along the lane";
    EXPECT_EQ(player["health"], 3);
    EXPECT_EQ(player["alive"], true);
    EXPECT_TRUE(player["state"].is_string());
}

// The first run writes the recording and the second takes it as input, so equal reports show that
// it carried over the input the run depended on.
TEST_F(PlayerReplay, RecordingPlaysBackTheSameAndTraceHasEveryFrame) {
    const nlohmann::json played =
        Run(dir / "walk.json", "--record " + (dir / "rec.json").string() + " --trace " + (dir / "t.jsonl").string());
    ASSERT_TRUE(fs::exists(dir / "rec.json"));
    const nlohmann::json replayed = Run(dir / "rec.json");
    EXPECT_EQ(played, replayed);

    std::ifstream trace(dir / "t.jsonl");
    std::string line, last;
    int lines = 0;
    bool sawJump = false;
    while (std::getline(trace, line)) {
        ++lines;
        last = line;
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        // The counter is raised before this check, so trace frames are numbered from 1.
        EXPECT_EQ(j["frame"], lines);
        // Falling alone gives a negative vertical velocity, so more than 10 upwards in this state
        // marks a launch.
        sawJump = sawJump || (j["state"] == "FallPlayerState" && j["velocity"][1].get<double>() > 10);
    }
    EXPECT_EQ(lines, played["frames"].get<int>());
    EXPECT_TRUE(sawJump);
    const nlohmann::json end = nlohmann::json::parse(last, nullptr, false);
    EXPECT_EQ(end["state"], played["player"]["state"]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(end["position"][i].get<double>(), played["player"]["position"][i].get<double>(), 1e-4);
}

// The exit code could be non-zero for another reason, such as a process that never started, so the
// output must also name the misspelt action.
TEST_F(PlayerReplay, AReplayNamingUnknownActionsDoesNotStart) {
    std::ofstream(dir / "bad.json") << R"({"version": 1, "steps": [{"frames": 3, "Jmup": true}]})";
    std::string output;
    const int code = RunStride("--headless --scene flat --assets " + player_test::AssetRoot().string() + " --data-dir " +
                                   (dir / "data").string() + " --replay " + (dir / "bad.json").string(),
                               output);
    EXPECT_NE(code, 0);
    EXPECT_NE(output.find("Jmup"), std::string::npos) << output;
}

}  // namespace
