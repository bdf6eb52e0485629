// Every STARTER level played by its recorded run through the game's own command line: the run must
// take every coin and all three stars and reach the flag alive, without a life lost. A level that stops
// being finishable (a gap grown too wide, a platform's timing changed, a coin moved off the path) fails
// here. Finishing a level opens the next one in the mode's slot.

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
constexpr std::size_t k_levels = 6;

struct StarterLevel {
    int level;
    int coins;  // every coin the level holds, those in item boxes included
};

void PrintTo(const StarterLevel& l, std::ostream* os) { *os << "starter-" << l.level; }

class StarterLevels : public ::testing::TestWithParam<StarterLevel> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("stride_e2e_starter_" + std::to_string(GetParam().level) + "_" + std::to_string(::getpid()));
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

TEST_P(StarterLevels, TheRecordedRunTakesEveryCoinAndStarAndFinishesAlive) {
    const StarterLevel& l = GetParam();
    const std::string n = std::to_string(l.level);
    const fs::path report = m_dir / "report.json";
    const std::string command = std::string(STRIDE_BINARY) + " --mode STARTER --level " + n + " --headless --data-dir " +
                                (m_dir / "data").string() + " --replay " + k_assets + "/replays/starter-" + n +
                                ".json --report " + report.string() + " > " + (m_dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << (m_dir / "out.txt");
    std::ifstream in(report);
    const json r = json::parse(in, nullptr, false);
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["mode"], "STARTER");
    EXPECT_EQ(r["level"], l.level);
    EXPECT_EQ(r["coins"], l.coins);
    EXPECT_EQ(r["stars"], json::array({true, true, true}));
    EXPECT_EQ(r["player"]["alive"], true);
    EXPECT_EQ(r["retries"], 3) << "no life lost on the way";
    EXPECT_LT(r["time"].get<double>(), r["simulated_seconds"].get<double>()) << "the clock stopped at the flag";
    EXPECT_GE(r["time"].get<double>(), 30.0) << "a level worth a minute or more to a first-time player";

    // The finish is saved in the STARTER slot: the level's bests, and the next level open.
    const json slot = Slot(1);
    ASSERT_TRUE(slot.is_object());
    ASSERT_EQ(slot["levels"].size(), k_levels);
    EXPECT_EQ(slot["levels"][l.level]["coins"], l.coins);
    EXPECT_EQ(slot["levels"][l.level]["stars"], json::array({true, true, true}));
    if (static_cast<std::size_t>(l.level) + 1 < k_levels) {
        EXPECT_EQ(slot["levels"][l.level + 1]["locked"], false);
    }
}

INSTANTIATE_TEST_SUITE_P(Starter, StarterLevels, ::testing::Values(StarterLevel{0, 107}, StarterLevel{1, 119},
                                           StarterLevel{2, 122}, StarterLevel{3, 107},
                                           StarterLevel{4, 110}, StarterLevel{5, 138}),
                         [](const ::testing::TestParamInfo<StarterLevel>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
