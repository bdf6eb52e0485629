// Every ADVANCE level played by its recorded run through the game's own command line: the run must
// take every coin and all three stars and reach the flag alive, without losing a retry. A level that
// stops being finishable (a gap grown too wide, a platform moved out of reach) fails here.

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

struct AdvanceLevel {
    int level;
    int coins;  // every coin the level holds
};

void PrintTo(const AdvanceLevel& l, std::ostream* os) { *os << "advance-" << l.level; }

constexpr AdvanceLevel k_levels[] = {{0, 85}, {1, 109}, {2, 116}, {3, 131}, {4, 129}, {5, 120}};
constexpr int k_levelCount = static_cast<int>(sizeof(k_levels) / sizeof(k_levels[0]));

class AdvanceLevels : public ::testing::TestWithParam<AdvanceLevel> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("stride_e2e_advance_" + std::to_string(GetParam().level) + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_P(AdvanceLevels, TheRecordedRunTakesEveryCoinAndStarAndFinishesAlive) {
    const AdvanceLevel& l = GetParam();
    const std::string n = std::to_string(l.level);
    const fs::path report = m_dir / "report.json";
    const std::string command = std::string(STRIDE_BINARY) + " --mode ADVANCE --level " + n + " --headless --data-dir " +
                                (m_dir / "data").string() + " --replay " + k_assets + "/replays/advance-" + n +
                                ".json --report " + report.string() + " > " + (m_dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << (m_dir / "out.txt");
    std::ifstream in(report);
    const json r = json::parse(in, nullptr, false);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["mode"], "ADVANCE");
    EXPECT_EQ(r["level"], l.level);
    EXPECT_EQ(r["coins"], l.coins);
    EXPECT_EQ(r["stars"], json::array({true, true, true}));
    EXPECT_EQ(r["player"]["alive"], true);
    EXPECT_EQ(r["retries"], 3) << "no life lost on the way";
    EXPECT_LT(r["time"].get<double>(), r["simulated_seconds"].get<double>()) << "the clock stopped at the flag";

    // The finish is saved in the ADVANCE slot: the level's best coins, and the next level open.
    const fs::path slot = m_dir / "slot.json";
    const std::string show = std::string(STRIDE_BINARY) + " --data-dir " + (m_dir / "data").string() +
                             " save show 2 --json > " + slot.string() + " 2>&1";
    ASSERT_EQ(std::system(show.c_str()), 0) << slot;
    std::ifstream f(slot);
    const json advance = json::parse(f, nullptr, false);
    ASSERT_TRUE(advance.is_object());
    ASSERT_GE(advance["levels"].size(), static_cast<std::size_t>(k_levelCount));
    EXPECT_EQ(advance["levels"][l.level]["coins"], l.coins);
    if (l.level + 1 < static_cast<int>(advance["levels"].size())) {
        EXPECT_EQ(advance["levels"][l.level + 1]["locked"], false);
    }
}

INSTANTIATE_TEST_SUITE_P(Advance, AdvanceLevels, ::testing::ValuesIn(k_levels),
                         [](const ::testing::TestParamInfo<AdvanceLevel>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
