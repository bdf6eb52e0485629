// The stride executable with ghosts and assists: a replayed finish leaves a ghost whose frames are the
// replay's trace, `stride ghost show` prints it, `--ghost` races it without changing the run, and a run
// at half speed follows the full-speed course, frame for frame as at twice the frame rate, in twice
// the frames.

#include "GhostTestSupport.h"

#include "game/ghost/GhostFile.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ghost_test::ScratchDir;

const std::string k_replay = std::string(STRIDE_DEFAULT_ASSET_DIR) + "/replays/tutorial-0.json";
// How far runs of one course may part when their frames fall differently on the 0.02 s physics steps:
// one step of the fastest motion on the course (a jump's rise), with room to spare.
constexpr double k_courseTolerance = 0.25;

struct Result {
    int code = -1;
    std::string output;
};

// Runs the built program through the shell and collects its output, with the error stream merged
// in so that tests can search messages from both. The code stays -1 if the program could not be
// started or did not exit normally, which no test accepts.
Result Stride(const std::string& args) {
    Result r;
    FILE* p = popen((std::string(STRIDE_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    // With exceptions off, a missing or broken file gives a discarded value instead of a throw,
    // and Play's is_object check then fails with the program's output attached.
    return nlohmann::json::parse(in, nullptr, false);
}

std::vector<nlohmann::json> ReadTrace(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

class GhostCommandLine : public ::testing::Test {
protected:
    // The tutorial's first level through `replay`, in the data folder `data`; the report without its
    // wall-clock time.
    nlohmann::json Play(const std::string& data, const std::string& extra, const std::string& replay = k_replay) {
        // Reports sit beside the data folders and are named after them. The data folder itself
        // lasts for the whole test, so a second Play with the same name finds the ghost that the
        // first one left.
        const fs::path report = dir.path / (data + "-report.json");
        const Result r = Stride("--headless --mode TUTORIAL --level 0 --data-dir " + (dir.path / data).string() +
                                " --replay " + replay + " --report " + report.string() + " " + extra);
        EXPECT_EQ(r.code, 0) << r.output;
        nlohmann::json j = ReadJson(report);
        EXPECT_TRUE(j.is_object()) << r.output;
        // Wall-clock time differs from run to run; without it, whole reports can be compared for
        // equality.
        if (j.is_object()) j.erase("wall_seconds");
        return j;
    }
    fs::path GhostOf(const std::string& data) const { return dir.path / data / "ghosts" / "TUTORIAL-0.ghost"; }

    // The folder carries the test's name, which keeps the files of one test apart from those of
    // another.
    ScratchDir dir{"ghost-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(GhostCommandLine, AReplayedFinishLeavesAGhostWhoseFramesAreTheReplaysTrace) {
    const fs::path trace = dir.path / "trace.jsonl";
    const nlohmann::json report = Play("a", "--trace " + trace.string());
    std::string error;
    const std::optional<GhostRecording> ghost = GhostFile::Read(GhostOf("a"), error);
    ASSERT_TRUE(ghost) << error;
    const std::vector<nlohmann::json> lines = ReadTrace(trace);
    // The level's clock runs from the first frame to the one before the finish: ghost frame j is trace frame j + 1.
    ASSERT_GT(lines.size(), ghost->frameCount());
    for (size_t j = 0; j < ghost->frameCount(); ++j) {
        const nlohmann::json& line = lines[j];
        // Trace frames count from 1 and both lists from 0, so lines[0] holds frame 1 and belongs
        // to ghost frame 0.
        ASSERT_EQ(line["frame"], j + 1);
        const engine::Vector3 p = ghost->frame(j).position;
        // Positions are compared exactly, not within a tolerance: the ghost has to hold the very
        // floats that the trace wrote.
        ASSERT_EQ(line["position"][0].get<float>(), p.x) << "frame " << j;
        ASSERT_EQ(line["position"][1].get<float>(), p.y) << "frame " << j;
        ASSERT_EQ(line["position"][2].get<float>(), p.z) << "frame " << j;
        ASSERT_EQ(line["state"], ghost->stateNames.at(static_cast<size_t>(ghost->frame(j).state))) << j;
    }
    EXPECT_EQ(ghost->time, report["time"].get<float>());

    const Result show = Stride("ghost show " + GhostOf("a").string());
    EXPECT_EQ(show.code, 0) << show.output;
    // The expected frame count and size come from the ghost read above and from the file on disk,
    // so the printed summary is checked against the real recording.
    for (const std::string& line : {std::string("level: 0\n"), std::string("mode: TUTORIAL\n"),
                                    "frames: " + std::to_string(ghost->frameCount()) + " over",
                                    "size: " + std::to_string(fs::file_size(GhostOf("a"))) + " bytes",
                                    std::string("assists: none\n"), std::string("time: 20.22 s\n")})
        EXPECT_NE(show.output.find(line), std::string::npos) << line << "\n" << show.output;
}

// Three runs of one replay must give equal reports: the first with an empty data folder, the
// second in another folder with the ghost named on the command line, and the third in the first
// folder, where the ghost is picked up without being asked for.
TEST_F(GhostCommandLine, RacingTheGhostChangesNothingInTheRun) {
    const nlohmann::json alone = Play("a", "");
    ASSERT_TRUE(fs::exists(GhostOf("a")));
    fs::copy_file(GhostOf("a"), dir.path / "best.ghost");
    const nlohmann::json raced = Play("b", "--ghost " + (dir.path / "best.ghost").string());
    EXPECT_EQ(raced, alone);
    const nlohmann::json again = Play("a", "");
    EXPECT_EQ(again, alone) << "the kept ghost races along by itself";
}

TEST_F(GhostCommandLine, ADamagedOrMissingGhostIsRefusedWithItsReason) {
    ASSERT_TRUE(GhostFile::Write(dir.path / "good.ghost", ghost_test::MakeRecording(30)));
    std::string bytes = GhostFile::Encode(ghost_test::MakeRecording(30));
    // Flipping one bit in the middle keeps the length the same, so it is the checksum that has to
    // catch the damage.
    bytes[bytes.size() / 2] ^= 1;
    std::ofstream(dir.path / "bad.ghost", std::ios::binary) << bytes;
    struct Case {
        std::string args;
        int code;
        const char* says;
    };
    const std::string bad = (dir.path / "bad.ghost").string(), missing = (dir.path / "none.ghost").string();
    // Exit code 1 stands for a ghost file that cannot be used, and 2 for a command line that is
    // itself wrong, such as no file name, a speed off the steps or an unknown assist. Each message
    // must also name the cause.
    const Case cases[] = {
        {"ghost show " + bad, 1, "checksum"},
        {"ghost show " + missing, 1, "no such file"},
        {"ghost show", 2, "file"},
        {"--headless --frames 5 --mode TUTORIAL --ghost " + bad, 1, "checksum"},
        {"--headless --frames 5 --mode TUTORIAL --assist speed=45", 2, "speed"},
        {"--headless --frames 5 --mode TUTORIAL --assist jetpack", 2, "jetpack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Stride("--data-dir " + (dir.path / "data").string() + " " + c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    // An intact ghost recorded for another level is no error: the run goes on and exits with 0,
    // and the output only mentions where the ghost belongs.
    const Result good = Stride("--data-dir " + (dir.path / "data").string() + " --headless --frames 5 --mode TUTORIAL --ghost " +
                               (dir.path / "good.ghost").string());
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_NE(good.output.find("plays in TUTORIAL level 0"), std::string::npos) << "a ghost of another level is said to be";
}

// Three runs are compared. The full one uses normal speed and frames, the half one plays at 50%
// speed, and the fast one plays at full speed with frames of 1/120 s. The last two both advance
// game time by 1/120 s a frame and use the doubled replay, so they should match exactly.
TEST_F(GhostCommandLine, AtHalfSpeedARunFollowsTheFullSpeedCourseInTwiceTheFrames) {
    // The same input held twice as many frames: what a player at half speed records.
    nlohmann::json doubled = ReadJson(k_replay);
    // At half speed a frame covers half the game time, so an input held for 20 frames has to be
    // held for 40 to last equally long in the game.
    for (auto& step : doubled["steps"]) step["frames"] = step["frames"].get<int>() * 2;
    const fs::path slow = dir.path / "slow.json";
    std::ofstream(slow) << doubled.dump();

    const nlohmann::json full = Play("full", "--trace " + (dir.path / "full.jsonl").string());
    const nlohmann::json half = Play("half", "--assist speed=50 --trace " + (dir.path / "half.jsonl").string(), slow.string());
    const nlohmann::json fast = Play("fast", "--fixed-dt 0.008333333333333333 --trace " + (dir.path / "fast.jsonl").string(), slow.string());

    EXPECT_EQ(half["frames"].get<int>(), 2 * full["frames"].get<int>()) << "twice the real time";
    EXPECT_NEAR(half["simulated_seconds"].get<double>(), full["simulated_seconds"].get<double>(), 1e-9) << "the same game time";
    EXPECT_EQ(half["coins"], full["coins"]);
    EXPECT_EQ(half["stars"], full["stars"]);
    EXPECT_NEAR(half["time"].get<double>(), full["time"].get<double>(), 1e-3);

    const std::vector<nlohmann::json> f = ReadTrace(dir.path / "full.jsonl"), h = ReadTrace(dir.path / "half.jsonl"),
                                      x = ReadTrace(dir.path / "fast.jsonl");
    // These size checks also keep the indexes below in range: the largest one used is 2 *
    // (f.size() - 1) + 1, the last entry of h.
    ASSERT_EQ(h.size(), 2 * f.size());
    ASSERT_EQ(x.size(), h.size());
    for (size_t i = 0; i < h.size(); ++i)
        ASSERT_EQ(h[i]["position"], x[i]["position"]) << "frame " << i + 1 << ": half speed is twice the frame rate";
    double farthest = 0;
    // Frame k at full speed ends at the same game time as the second of its two half-speed frames,
    // so entry 0 is compared with entry 1 and entry 10 with entry 21. The largest gap on a single
    // axis is kept.
    for (size_t k = 0; k < f.size(); ++k)
        for (int a = 0; a < 3; ++a)
            farthest = std::max(farthest, std::abs(f[k]["position"][a].get<double>() - h[2 * k + 1]["position"][a].get<double>()));
    // Here a tolerance is needed, unlike between the half and fast runs, because frames of
    // different length meet the fixed physics steps at different moments.
    EXPECT_LT(farthest, k_courseTolerance);
}

}  // namespace
