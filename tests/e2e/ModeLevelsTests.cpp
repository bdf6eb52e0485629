// Every level of the tutorial, STARTER and ADVANCE played by its recorded run through the game's own
// command line: the run must take every coin and all three stars and reach the flag alive, without a
// life lost. A level that stops being finishable (a gap grown too wide, a platform's timing changed, a
// coin moved off the path) fails here. The finish is saved: the next level open, or after a mode's last
// level, the next mode.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;

struct ModeLevel {
    const char* mode;
    int slot;     // the mode's save slot, its position in the mode list
    int level;
    int levels;   // how many the mode has
    int coins;    // every coin the level holds, those in item boxes included
    double minimumTime = 0;  // a scripted run's least time, so that a first-time player takes a minute
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void PrintTo(const ModeLevel& l, std::ostream* os) { *os << Lower(l.mode) << "-" << l.level; }

class ModeLevels : public ::testing::TestWithParam<ModeLevel> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("stride_e2e_" + Lower(GetParam().mode) + "_" +
                                             std::to_string(GetParam().level) + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    json Slot(int slot) const {
        const fs::path file = m_dir / "slot.json";
        const std::string c = std::string(STRIDE_BINARY) + " --data-dir " + (m_dir / "data").string() + " save show " +
                              std::to_string(slot) + " --json > " + file.string() + " 2>&1";
        if (std::system(c.c_str()) != 0) return json();
        std::ifstream f(file);
        return json::parse(f, nullptr, false);
    }
    fs::path m_dir;
};

TEST_P(ModeLevels, TheRecordedRunTakesEveryCoinAndStarAndFinishesAlive) {
    const ModeLevel& l = GetParam();
    const std::string n = std::to_string(l.level);
    const fs::path report = m_dir / "report.json";
    const std::string command = std::string(STRIDE_BINARY) + " --mode " + l.mode + " --level " + n +
                                " --headless --data-dir " + (m_dir / "data").string() + " --replay " + k_assets +
                                "/replays/" + Lower(l.mode) + "-" + n + ".json --report " + report.string() + " > " +
                                (m_dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << (m_dir / "out.txt");
    std::ifstream in(report);
    const json r = json::parse(in, nullptr, false);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["mode"], l.mode);
    EXPECT_EQ(r["level"], l.level);
    EXPECT_EQ(r["coins"], l.coins);
    EXPECT_EQ(r["stars"], json::array({true, true, true}));
    EXPECT_EQ(r["player"]["alive"], true);
    EXPECT_EQ(r["retries"], 3) << "no life lost on the way";
    EXPECT_LT(r["time"].get<double>(), r["simulated_seconds"].get<double>()) << "the clock stopped at the flag";
    EXPECT_GE(r["time"].get<double>(), l.minimumTime) << "a level worth a minute or more to a first-time player";

    // The finish is saved in the mode's slot: the level's bests, and the next level (or mode) open.
    const json slot = Slot(l.slot);
    ASSERT_TRUE(slot.is_object());
    ASSERT_EQ(slot["levels"].size(), static_cast<std::size_t>(l.levels));
    EXPECT_EQ(slot["levels"][l.level]["coins"], l.coins);
    EXPECT_EQ(slot["levels"][l.level]["stars"], json::array({true, true, true}));
    if (l.level + 1 < l.levels) {
        EXPECT_EQ(slot["levels"][l.level + 1]["locked"], false);
    } else {
        const json next = Slot(l.slot + 1);
        ASSERT_TRUE(next.is_object()) << "finishing a mode's last level writes the next mode's slot";
        EXPECT_EQ(next["isThisModeLocked"], false);
    }
}

constexpr ModeLevel k_levels[] = {
    {"TUTORIAL", 0, 0, 5, 39}, {"TUTORIAL", 0, 1, 5, 38}, {"TUTORIAL", 0, 2, 5, 38},
    {"TUTORIAL", 0, 3, 5, 21}, {"TUTORIAL", 0, 4, 5, 20},
    {"STARTER", 1, 0, 6, 107, 30}, {"STARTER", 1, 1, 6, 119, 30}, {"STARTER", 1, 2, 6, 122, 30},
    {"STARTER", 1, 3, 6, 107, 30}, {"STARTER", 1, 4, 6, 110, 30}, {"STARTER", 1, 5, 6, 138, 30},
    {"ADVANCE", 2, 0, 6, 85}, {"ADVANCE", 2, 1, 6, 109}, {"ADVANCE", 2, 2, 6, 116},
    {"ADVANCE", 2, 3, 6, 131}, {"ADVANCE", 2, 4, 6, 129}, {"ADVANCE", 2, 5, 6, 120},
};

INSTANTIATE_TEST_SUITE_P(Levels, ModeLevels, ::testing::ValuesIn(k_levels),
                         [](const ::testing::TestParamInfo<ModeLevel>& info) {
                             std::string mode = Lower(info.param.mode);
                             mode[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
                             return mode + "Level" + std::to_string(info.param.level);
                         });

}  // namespace
