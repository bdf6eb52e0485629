// The whole game from build index 0, as a player meets it, driven by replayed input: the splash, the
// mode screen, the level screen, a level played to its end, the complete panel and back; a level lost
// down to game over; a restart; a pause. Menus are worked by the UI's actions (Navigate, Submit,
// Cancel) and by clicks, as a gamepad, a keyboard or a mouse would. The slot written is read back
// with `stride save show`.

#include "engine/render/Png.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <array>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;

// The first tutorial level's recorded run to its end.
json TutorialRun() {
    std::ifstream in(k_assets + "/replays/tutorial-0.json");
    return json::parse(in)["steps"];
}

json Wait(int frames) { return {{"frames", frames}}; }
json Tap(const std::string& action) { return {{"frames", 1}, {action, "tap"}}; }
json Move(float x, float y) { return {{"frames", 1}, {"Navigate", {x, y}}}; }
json Click(float x, float y) { return {{"frames", 1}, {"click", {x, y}}}; }

// Splash, then the mode screen filled (its slots written on a first launch).
const int k_toModeScreen = 30;

struct GameRun {
    int status = -1;
    json report;
    fs::path dir;
    fs::path data() const { return dir / "data"; }
    std::string out;
};

class Flow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs of the same test apart (several suites may run on one machine).
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_dir = fs::temp_directory_path() / ("stride_e2e_flow_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        // The flow is what is tested here: the ad and consent stand-ins stay quiet (offline, no
        // consent asked), so nothing of theirs comes over the screens or takes the selection.
        std::ifstream shipped(fs::path(STRIDE_DEFAULT_ASSET_DIR) / "settings/Services.json");
        json services = json::parse(shipped);
        services["reachability"] = "offline";
        services["consent"]["required"] = false;
        std::ofstream(m_dir / "data" / "services.json") << services.dump(2);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }

    // One run of the game on this test's data folder, from build index 0 unless `arguments` says
    // otherwise, played by `steps`.
    GameRun Play(const json& steps, const std::string& arguments = "", const std::string& name = "run") {
        GameRun run;
        run.dir = m_dir;
        const fs::path replay = m_dir / (name + ".replay.json");
        std::ofstream(replay) << json{{"version", 1}, {"fixed_dt", 0.0166667}, {"steps", steps}}.dump();
        const fs::path report = m_dir / (name + ".report.json");
        const fs::path out = m_dir / (name + ".out.txt");
        const std::string command = std::string(STRIDE_BINARY) + " --headless --fast -v --data-dir " + run.data().string() +
                                    " --replay " + replay.string() + " --report " + report.string() + " " + arguments +
                                    " > " + out.string() + " 2>&1";
        run.status = std::system(command.c_str());
        std::ifstream r(report);
        if (r) run.report = json::parse(r, nullptr, false);
        std::ifstream o(out);
        std::stringstream ss;
        ss << o.rdbuf();
        run.out = ss.str();
        return run;
    }

    // `stride save show N --json` of this test's data folder.
    json Slot(int n) {
        const fs::path out = m_dir / "slot.json";
        const std::string command = std::string(STRIDE_BINARY) + " --data-dir " + (m_dir / "data").string() +
                                    " save show " + std::to_string(n) + " --json > " + out.string() + " 2>&1";
        if (std::system(command.c_str()) != 0) return nullptr;
        std::ifstream in(out);
        return json::parse(in, nullptr, false);
    }

    fs::path m_dir;
};

// The level's first frame comes this many frames after the press that enters it. The recorded run
// starts there, as it was recorded: the level's hazards keep their own time, and a run started a few
// frames off meets them elsewhere.
const int k_toLevelStart = 2;

// Mode screen: PLAY of the tutorial card is selected; level screen: the furthest open level is.
json EnterTutorialByGamepad() {
    return json::array({Wait(k_toModeScreen), Tap("Submit"), Wait(20), Tap("Submit"), Wait(k_toLevelStart)});
}

json Concat(json a, const json& b) {
    for (const auto& s : b) a.push_back(s);
    return a;
}

TEST_F(Flow, FromTheSplashThroughALevelAndBackByGamepad) {
    json steps = Concat(EnterTutorialByGamepad(), TutorialRun());
    // The complete panel, the score saved a second later, then CONTINUE (selected) back to the levels.
    steps.push_back(Wait(90));
    steps.push_back(Tap("Submit"));
    steps.push_back(Wait(120));
    const GameRun run = Play(steps);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.report["scene"], "menu") << "back on the level screen";
    const json slot = Slot(0);
    ASSERT_TRUE(slot.is_object()) << slot;
    EXPECT_EQ(slot["ModeName"], "TUTORIAL");
    EXPECT_EQ(slot["levels"][0]["coins"], 39);
    EXPECT_EQ(slot["levels"][0]["stars"], json::array({true, true, true}));
    EXPECT_GT(slot["levels"][0]["time"].get<double>(), 5);
    EXPECT_EQ(slot["levels"][1]["locked"], false) << "the next level opened and saved";
    EXPECT_EQ(slot["retries"], 3);
    for (int n = 1; n < 4; ++n) EXPECT_TRUE(Slot(n).is_object()) << "the first launch wrote slot " << n;
    EXPECT_NE(run.out.find("TUTORIAL_levelcomplete_0"), std::string::npos) << run.out;
}

TEST_F(Flow, ASecondVisitKeepsTheSlotItLoadedAndOnlyImprovesIt) {
    json first = Concat(EnterTutorialByGamepad(), TutorialRun());
    first.push_back(Wait(120));
    ASSERT_EQ(Play(first, "", "first").status, 0);
    const json before = Slot(0);
    ASSERT_TRUE(before.is_object());

    // Mouse this time: PLAY of the tutorial card, then one step left to the first level (the level
    // screen selects the furthest open one), and the same run again.
    json second = json::array({Wait(k_toModeScreen), Click(0.137f, 0.618f), Wait(20), Move(-1, 0), Wait(2), Tap("Submit"), Wait(k_toLevelStart)});
    second = Concat(second, TutorialRun());
    second.push_back(Wait(120));
    const GameRun run = Play(second, "", "second");
    ASSERT_EQ(run.status, 0) << run.out;
    const json after = Slot(0);
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(after["createdAt"], before["createdAt"]) << "the slot was loaded, not made anew";
    EXPECT_EQ(after["levels"][1]["locked"], false) << "progress of the other level kept";
    EXPECT_LE(after["levels"][0]["time"].get<double>(), before["levels"][0]["time"].get<double>());
    EXPECT_EQ(after["levels"][0]["coins"], 39);
}

// Walking backwards off the start of the first tutorial level falls into its kill zone.
json FallOff() { return {{"frames", 150}, {"Movement", {-1, 0}}}; }

TEST_F(Flow, FourFallsAreAGameOverAndTryAgainComesBackWithRetries) {
    json steps = EnterTutorialByGamepad();
    steps.push_back(Wait(40));
    // Three deaths spend the three retries (each: the fall, 1 s, the fade out, 0.5 s, the fade in).
    for (int i = 0; i < 3; ++i) {
        steps.push_back(FallOff());
        steps.push_back(Wait(200));
    }
    steps.push_back(FallOff());
    // The fourth: 5 s to the failure, its panel, the run saved a second later.
    steps.push_back(Wait(420));
    const GameRun over = Play(steps, "", "over");
    ASSERT_EQ(over.status, 0) << over.out;
    EXPECT_NE(over.out.find("game over"), std::string::npos) << over.out;
    EXPECT_NE(over.out.find("TUTORIAL_levelfailed_0"), std::string::npos) << over.out;
    EXPECT_EQ(over.report["player"]["alive"], false);
    EXPECT_GT(over.report["player"]["position"][1].get<double>(), -30) << "stopped instead of falling for ever";
    EXPECT_EQ(over.report["retries"], 0);
    const json slot = Slot(0);
    ASSERT_TRUE(slot.is_object());
    EXPECT_EQ(slot["retries"], 0) << "the failure is recorded";

    // Later: the mode with no retries is entered again, the first fall is a game over, and TRY AGAIN
    // (selected) restarts the level with retries to spend.
    json again = EnterTutorialByGamepad();
    again.push_back(Wait(40));
    again.push_back(FallOff());
    again.push_back(Wait(420));
    again.push_back(Tap("Submit"));
    again.push_back(Wait(120));
    const GameRun retry = Play(again, "", "again");
    ASSERT_EQ(retry.status, 0) << retry.out;
    EXPECT_EQ(retry.report["scene"], "gameplay");
    EXPECT_EQ(retry.report["retries"], 3);
    EXPECT_EQ(retry.report["player"]["alive"], true);
}

TEST_F(Flow, PauseStopsTheGameAndResumeCarriesOnToTheFinish) {
    json steps = EnterTutorialByGamepad();
    const json run = TutorialRun();
    // Pause early in the run, wait a while paused, resume with Cancel.
    steps.push_back(run[0]);
    steps.push_back(Tap("Pause"));
    steps.push_back(Wait(120));
    const GameRun paused = Play(steps, "", "paused");
    ASSERT_EQ(paused.status, 0) << paused.out;
    EXPECT_LT(paused.report["time"].get<double>(), 0.7) << "the clock stopped while paused";

    steps.push_back(Tap("Cancel"));
    for (size_t i = 1; i < run.size(); ++i) steps.push_back(run[i]);
    steps.push_back(Wait(120));
    const GameRun resumed = Play(steps, "", "resumed");
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("TUTORIAL_levelcomplete_0"), std::string::npos) << "finished after resuming";
    EXPECT_EQ(Slot(0)["levels"][1]["locked"], false);
}

TEST_F(Flow, RestartFromThePauseMenuPlaysTheLevelAgainFromItsStart) {
    json steps = EnterTutorialByGamepad();
    steps.push_back({{"frames", 120}, {"Movement", {1, 0}}});
    steps.push_back(Tap("Pause"));
    steps.push_back(Wait(10));
    // RESUME is selected; RESTART is below it.
    steps.push_back(Move(0, -1));
    steps.push_back(Wait(2));
    steps.push_back(Tap("Submit"));
    steps.push_back(Wait(90));
    const GameRun run = Play(steps);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.report["scene"], "gameplay");
    EXPECT_LT(run.report["time"].get<double>(), 1.5) << "a fresh clock";
    EXPECT_LT(std::abs(run.report["player"]["position"][2].get<double>()), 1.0) << "back at the start";
}

TEST_F(Flow, TheCommandLineLevelLoadsTheModesSlotLikeTheModeScreen) {
    json first = Concat(EnterTutorialByGamepad(), TutorialRun());
    first.push_back(Wait(120));
    ASSERT_EQ(Play(first, "", "first").status, 0);
    const json before = Slot(0);
    const GameRun run = Play(json::array({Wait(60)}), "--mode TUTORIAL --level 1", "direct");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.report["level"], 1);
    EXPECT_EQ(Slot(0), before) << "a level entered and left without an ending writes nothing";
}

TEST_F(Flow, ARecordedRunOfTheMenusPlaysBackTheSame) {
    // By mouse onto the tutorial's card, by keys on the level screen.
    const json steps = json::array({Wait(k_toModeScreen), Click(0.137f, 0.618f), Wait(20), Tap("Submit"), Wait(30)});
    const fs::path recording = m_dir / "recorded.json";
    const GameRun first = Play(steps, "--record " + recording.string(), "first");
    ASSERT_EQ(first.status, 0) << first.out;
    std::ifstream in(recording);
    const json recorded = json::parse(in, nullptr, false);
    ASSERT_TRUE(recorded.is_object());
    EXPECT_NE(recorded.dump().find("\"click\""), std::string::npos) << recorded.dump();

    fs::remove_all(m_dir / "data");
    const GameRun again = Play(recorded["steps"], "", "again");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(first.report["scene"], "gameplay");
    EXPECT_EQ(again.report["scene"], first.report["scene"]);
    EXPECT_EQ(again.report["mode"], first.report["mode"]);
    EXPECT_EQ(again.report["frames"], first.report["frames"]);
}

// Screens compared with stored pictures at 640x360 (the smallest size the UI is laid out for), as
// the render tests do: at most 0.5 % of the pixels more than 3 levels off. The cards' dates are the
// time of the run, so their rows are left out of the comparison. STRIDE_UPDATE_GOLDEN=1 rewrites them.
struct Golden {
    const char* name;
    std::vector<json> steps;
    std::string arguments;
    std::vector<std::array<int, 4>> ignore;  // x, y, width, height (from the top left)
    int width = 640, height = 360;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

class FlowGolden : public Flow, public ::testing::WithParamInterface<Golden> {};

TEST_P(FlowGolden, MatchesStoredPicture) {
    const Golden& g = GetParam();
    json steps = json::array();
    for (const auto& s : g.steps) steps.push_back(s);
    const fs::path shot = m_dir / (std::string(g.name) + ".png");
    const GameRun run = Play(steps,
                             "--width " + std::to_string(g.width) + " --height " + std::to_string(g.height) +
                                 " --screenshot " + shot.string() + " " + g.arguments,
                             g.name);
    if (run.out.find("cannot open a window") != std::string::npos && !std::getenv("CI"))
        GTEST_SKIP() << "no offscreen OpenGL context";
    ASSERT_EQ(run.status, 0) << run.out;
    std::string error;
    auto actual = engine::Texture::LoadPng(shot, error);
    ASSERT_TRUE(actual) << error;
    const fs::path golden = fs::path(STRIDE_FIXTURE_DIR) / "flow" / "golden" / (std::string(g.name) + ".png");
    if (const char* update = std::getenv("STRIDE_UPDATE_GOLDEN"); update && *update == '1') {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << golden;
    }
    auto expected = engine::Texture::LoadPng(golden, error);
    ASSERT_TRUE(expected) << error << " (STRIDE_UPDATE_GOLDEN=1 makes it)";
    ASSERT_EQ(actual->width(), expected->width());
    ASSERT_EQ(actual->height(), expected->height());
    const auto& a = actual->pixels();
    const auto& b = expected->pixels();
    const int w = actual->width(), h = actual->height();
    int differing = 0, compared = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool skip = false;
            for (const auto& r : g.ignore) skip = skip || (x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]);
            if (skip) continue;
            ++compared;
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 3) {
                    ++differing;
                    break;
                }
        }
    const double share = static_cast<double>(differing) / compared;
    if (share > 0.005) {
        std::string e;
        engine::WritePng(std::string(g.name) + ".actual.png", w, h, a, e);
    }
    EXPECT_LE(share, 0.005) << g.name << ": " << differing << " pixels differ; the picture is in " << g.name << ".actual.png";
}

std::vector<json> Steps(std::initializer_list<json> list) { return std::vector<json>(list); }

std::vector<json> LevelRunToFinish() {
    // From the command line the run starts with the level.
    std::vector<json> out;
    for (const auto& s : TutorialRun()) out.push_back(s);
    out.push_back(Wait(60));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FlowGolden,
    ::testing::Values(Golden{"mode_screen", Steps({Wait(k_toModeScreen)}), "", {{0, 165, 640, 40}}},
                      Golden{"level_screen", Steps({Wait(k_toModeScreen), Tap("Submit"), Wait(150)}), "", {}},
                      Golden{"hud", Steps({Wait(30), {{"frames", 200}, {"Movement", {1, 0}}}}), "--mode TUTORIAL --level 0", {}},
                      Golden{"complete_panel", LevelRunToFinish(), "--mode TUTORIAL --level 0", {}},
                      // Held upright, the landscape layouts shrink to the width instead of losing their sides.
                      Golden{"mode_screen_portrait", Steps({Wait(k_toModeScreen)}), "", {{0, 312, 360, 22}}, 360, 640},
                      Golden{"hud_portrait", Steps({Wait(30), {{"frames", 200}, {"Movement", {1, 0}}}}),
                             "--mode TUTORIAL --level 0", {}, 360, 640}),
    [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

}  // namespace
