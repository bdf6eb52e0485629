// A player's ghost through the real binary: a level finished once leaves its best run; playing it
// again races that run, the HUD tells the time against it at the checkpoint, and the complete panel's
// PLAY AGAIN restarts the race in one press.

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

json Wait(int frames) { return {{"frames", frames}}; }
json Tap(const std::string& action) { return {{"frames", 1}, {action, "tap"}}; }
json Move(float x, float y) { return {{"frames", 1}, {"Navigate", {x, y}}}; }

json TutorialRun() {
    std::ifstream in(std::string(STRIDE_DEFAULT_ASSET_DIR) + "/replays/tutorial-0.json");
    return json::parse(in)["steps"];
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class GhostFlow : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("stride_e2e_ghost_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                             "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        // Quiet ad and consent stand-ins: nothing of theirs comes over the screens or takes the selection.
        std::ifstream shipped(fs::path(STRIDE_DEFAULT_ASSET_DIR) / "settings/Services.json");
        json services = json::parse(shipped);
        services["reachability"] = "offline";
        services["consent"]["required"] = false;
        std::ofstream(m_dir / "data" / "services.json") << services.dump(2);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    struct Run {
        int status = -1;
        json report;
        std::string out;
    };
    Run Play(const json& steps, const std::string& arguments, const std::string& name) {
        const fs::path replay = m_dir / (name + ".replay.json");
        std::ofstream(replay) << json{{"version", 1}, {"fixed_dt", 0.0166667}, {"steps", steps}}.dump();
        const fs::path report = m_dir / (name + ".report.json");
        const fs::path out = m_dir / (name + ".out.txt");
        const std::string command = std::string(STRIDE_BINARY) + " --headless --fast -v --data-dir " + (m_dir / "data").string() +
                                    " --replay " + replay.string() + " --report " + report.string() + " " + arguments + " > " +
                                    out.string() + " 2>&1";
        Run run;
        run.status = std::system(command.c_str());
        std::ifstream r(report);
        if (r) run.report = json::parse(r, nullptr, false);
        std::stringstream ss;
        ss << std::ifstream(out).rdbuf();
        run.out = ss.str();
        return run;
    }
    fs::path m_dir;
};

TEST_F(GhostFlow, AFinishedLevelIsRacedWithTheHudDifferenceAndRestartedInOnePress) {
    json first = TutorialRun();
    first.push_back(Wait(120));
    const Run finished = Play(first, "--mode TUTORIAL --level 0", "first");
    ASSERT_EQ(finished.status, 0) << finished.out;
    ASSERT_TRUE(fs::exists(m_dir / "data" / "ghosts" / "TUTORIAL-0.ghost")) << finished.out;

    // The same run again, against the kept one; then, on the complete panel (CONTINUE selected),
    // one step down to PLAY AGAIN and one press.
    json race = TutorialRun();
    race.push_back(Wait(90));
    race.push_back(Move(0, -1));
    race.push_back(Wait(2));
    race.push_back(Tap("Submit"));
    race.push_back(Wait(60));
    const Run raced = Play(race, "--mode TUTORIAL --level 0", "race");
    ASSERT_EQ(raced.status, 0) << raced.out;
    EXPECT_NE(raced.out.find("Ghost: racing the best run of TUTORIAL level 0"), std::string::npos) << raced.out;
    const size_t checkpoint = raced.out.find("Ghost: checkpoint 0 at");
    ASSERT_NE(checkpoint, std::string::npos) << raced.out;
    EXPECT_NE(raced.out.find("HUD: +0.00 against the ghost", checkpoint), std::string::npos)
        << "the HUD shows the difference after the checkpoint (the same input: the same time)\n" << raced.out;
    EXPECT_EQ(Count(raced.out, "Ghost: racing"), 2u) << "PLAY AGAIN races the level again at once\n" << raced.out;
    EXPECT_EQ(raced.report["scene"], "gameplay");
    EXPECT_EQ(raced.report["level"], 0);
    EXPECT_LT(raced.report["time"].get<double>(), 1.5) << "a fresh clock";
    EXPECT_TRUE(fs::exists(m_dir / "data" / "ghosts" / "TUTORIAL-0.ghost"));
}

}  // namespace
