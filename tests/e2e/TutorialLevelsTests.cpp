// Every tutorial level played by its recorded run through the game's own command line: the run must
// take every coin and all three stars and reach the flag alive. A level that stops being finishable
// (a gap grown too wide, a coin moved off the path) fails here. Finishing the last level opens STARTER.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;

struct TutorialLevel {
    int level;
    int coins;  // every coin the level holds
};

void PrintTo(const TutorialLevel& l, std::ostream* os) { *os << "tutorial-" << l.level; }

class TutorialLevels : public ::testing::TestWithParam<TutorialLevel> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("stride_e2e_tutorial_" + std::to_string(GetParam().level) + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_P(TutorialLevels, TheRecordedRunTakesEveryCoinAndStarAndFinishesAlive) {
    const TutorialLevel& l = GetParam();
    const std::string n = std::to_string(l.level);
    const fs::path report = m_dir / "report.json";
    const std::string command = std::string(STRIDE_BINARY) + " --mode TUTORIAL --level " + n + " --headless --data-dir " +
                                (m_dir / "data").string() + " --replay " + k_assets + "/replays/tutorial-" + n +
                                ".json --report " + report.string() + " > " + (m_dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << (m_dir / "out.txt");
    std::ifstream in(report);
    const json r = json::parse(in, nullptr, false);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["mode"], "TUTORIAL");
    EXPECT_EQ(r["level"], l.level);
    EXPECT_EQ(r["coins"], l.coins);
    EXPECT_EQ(r["stars"], json::array({true, true, true}));
    EXPECT_EQ(r["player"]["alive"], true);
    EXPECT_EQ(r["retries"], 3) << "no life lost on the way";
    EXPECT_LT(r["time"].get<double>(), r["simulated_seconds"].get<double>()) << "the clock stopped at the flag";

    // The finish is saved: the level's bests, and the next level (or, after the last, STARTER) open.
    const fs::path slot = m_dir / "slot.json";
    const auto show = [&](int s) {
        const std::string c = std::string(STRIDE_BINARY) + " --data-dir " + (m_dir / "data").string() + " save show " +
                              std::to_string(s) + " --json > " + slot.string() + " 2>&1";
        if (std::system(c.c_str()) != 0) return json();
        std::ifstream f(slot);
        return json::parse(f, nullptr, false);
    };
    const json tutorial = show(0);
    ASSERT_TRUE(tutorial.is_object());
    ASSERT_EQ(tutorial["levels"].size(), 5u);
    EXPECT_EQ(tutorial["levels"][l.level]["coins"], l.coins);
    if (l.level < 4) {
        EXPECT_EQ(tutorial["levels"][l.level + 1]["locked"], false);
    } else {
        const json starter = show(1);
        ASSERT_TRUE(starter.is_object()) << "finishing the last tutorial level writes the STARTER slot";
        EXPECT_EQ(starter["isThisModeLocked"], false);
    }
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialLevels,
                         ::testing::Values(TutorialLevel{0, 39}, TutorialLevel{1, 38}, TutorialLevel{2, 38},
                                           TutorialLevel{3, 21}, TutorialLevel{4, 20}),
                         [](const ::testing::TestParamInfo<TutorialLevel>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
