// Headless runs of the game from the splash. With a simulated viewer who accepts the consent form,
// the event log holds exactly the events the start-up sends, and `stride events` prints them one a
// line. Played by replayed gamepad input through a failed, a skipped and a finished level, with two
// pauses on the way, it holds exactly the events of that play, and the ads came where they should:
// one interstitial on the second pause, one rewarded video for the skip, from whichever network has
// one.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string RunStride(const std::string& args, int& code) {
    const std::string cmd = std::string(STRIDE_BINARY) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stride-playthrough-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ifstream shipped(fs::path(STRIDE_DEFAULT_ASSET_DIR) / "settings/Services.json");
        nlohmann::json config = nlohmann::json::parse(shipped);
        config["reachability"] = "online";
        config["consent"]["required"] = true;
        config["simulatedUser"]["enabled"] = true;
        config["analytics"]["dependencyStatus"] = "Available";
        std::ofstream(dir / "services.json") << config.dump(2);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> LoggedNames() {
        std::vector<std::string> names;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) names.push_back(nlohmann::json::parse(line)["name"]);
        return names;
    }
    fs::path dir;
};

TEST_F(Playthrough, FromTheSplashToTheMenuTheLogHoldsTheStartUpEvents) {
    int code = -1;
    const std::string out = RunStride("--headless --frames 600 --seed 5 --data-dir " + dir.string(), code);
    ASSERT_EQ(code, 0) << out;
    // Sent on the way from the splash to the menu: the first provider's login event when it becomes
    // ready, the version 5.5 s after the manager starts, then the mode screen's opening. Nothing before
    // the form was answered.
    const std::vector<std::string> expected = {"login", "V-0.1.0", "ModeSelection_Opened"};
    EXPECT_EQ(LoggedNames(), expected);
    EXPECT_TRUE(fs::exists(dir / "consent.json"));

    const std::string printed = RunStride("events --data-dir " + dir.string(), code);
    EXPECT_EQ(code, 0);
    std::istringstream lines(printed);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string time, provider, name;
        fields >> time >> provider >> name;
        EXPECT_EQ(provider, "Ember") << line;
        names.push_back(name);
    }
    EXPECT_EQ(names, expected) << printed;
}

json Wait(int frames) { return {{"frames", frames}}; }
json Tap(const std::string& action) { return {{"frames", 1}, {action, "tap"}}; }
json Move(float x, float y) { return {{"frames", 1}, {"Navigate", {x, y}}}; }
// Walking backwards off the start of the first tutorial level falls into its kill zone.
json FallOff() { return {{"frames", 150}, {"Movement", {-1, 0}}}; }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

struct Networks {
    const char* name;
    bool videoNetworkUp;  // else the skip and the interstitial fall back to the mobile network
};

void PrintTo(const Networks& n, std::ostream* os) { *os << n.name; }

class PlaythroughByGamepad : public Playthrough, public ::testing::WithParamInterface<Networks> {
protected:
    void SetUp() override {
        Playthrough::SetUp();
        std::ifstream shipped(fs::path(STRIDE_DEFAULT_ASSET_DIR) / "settings/Services.json");
        json config = json::parse(shipped);
        config["reachability"] = "online";
        config["consent"]["required"] = true;
        config["consent"]["latency"] = {0.2, 0.2};
        config["analytics"]["dependencyStatus"] = "Available";
        config["analytics"]["checkLatency"] = {0.1, 0.1};
        // Every ad fills after half a second; videos are short, so the replay's waits cover them.
        json& pulsar = config["pulsar"];
        pulsar["initLatency"] = {0.2, 0.2};
        for (const char* kind : {"banner", "interstitial", "rewarded"}) {
            pulsar[kind]["fillRate"] = 1;
            pulsar[kind]["latency"] = {0.5, 0.5};
        }
        pulsar["interstitial"]["closeAfter"] = 1;
        pulsar["rewarded"]["duration"] = 3;
        pulsar["rewarded"]["closeAfter"] = 1;
        json& nimbo = config["nimbo"];
        nimbo["initLatency"] = {0.2, 0.2};
        nimbo["initFails"] = !GetParam().videoNetworkUp;
        for (auto& [name, placement] : nimbo["placements"].items()) {
            placement["fillRate"] = 1;
            placement["latency"] = {0.5, 0.5};
            placement["duration"] = placement["rewarded"].get<bool>() ? 3 : 2;
            placement["closeAfter"] = 1;
        }
        std::ofstream(dir / "services.json") << config.dump(2);
    }

    // The consent form (Accept is selected), a while on the mode screen before PLAY of the tutorial's
    // card and, on the level screen, its first level. Four falls spend the retries and the game is
    // over; down past LEVELS to SKIP LEVEL, the video (0.8 s, then 3 s) to its end, then Close.
    static json FailAndSkipTheFirstLevel() {
        json s = {Wait(60), Tap("Submit"), Wait(360), Tap("Submit"), Wait(20), Tap("Submit"), Wait(45)};
        for (int i = 0; i < 3; ++i) {
            s.push_back(FallOff());
            s.push_back(Wait(200));
        }
        for (const json& step : {FallOff(), Wait(420), Move(0, -1), Wait(2), Move(0, -1), Wait(2), Tap("Submit"), Wait(300),
                                 Tap("Submit"), Wait(120)})
            s.push_back(step);
        return s;
    }

    // The play, as a gamepad player would go through it.
    json Steps() const {
        std::ifstream in(fs::path(STRIDE_DEFAULT_ASSET_DIR) / "replays/tutorial-0.json");
        const json run = json::parse(in)["steps"];
        json s = json::array();
        auto add = [&s](std::initializer_list<json> steps) {
            for (const json& step : steps) s.push_back(step);
        };
        for (const json& step : FailAndSkipTheFirstLevel()) s.push_back(step);
        // Back on the level screen the opened level is selected, and the list, shown at its far end
        // first, glides back to it; then the first level, one to the left, is in sight. It is played
        // to its end with two pauses early on. The second brings an interstitial, closed once its
        // close button is there, before the game resumes.
        add({Wait(100), Move(-1, 0), Wait(2), Tap("Submit"), Wait(5), run[0]});
        add({Tap("Pause"), Wait(10), Tap("Cancel"), Wait(5), Tap("Pause"), Wait(200), Tap("Submit"), Wait(10), Tap("Cancel")});
        for (size_t i = 1; i < run.size(); ++i) s.push_back(run[i]);
        // The complete panel, then CONTINUE back to the level screen.
        add({Wait(90), Tap("Submit"), Wait(120)});
        return s;
    }
};

TEST_P(PlaythroughByGamepad, TheLogHoldsTheEventsOfAFailedASkippedAndAFinishedLevel) {
    const fs::path replay = dir / "play.replay.json";
    std::ofstream(replay) << json{{"version", 1}, {"fixed_dt", 0.0166667}, {"steps", Steps()}}.dump();
    int code = -1;
    const std::string out = RunStride("--headless --fast -v --seed 3 --data-dir " + dir.string() + " --replay " + replay.string(), code);
    ASSERT_EQ(code, 0) << out;

    // What the game sends on this play, in order. The mode screen opened before the first provider was
    // ready, so its "ModeSelection_Opened" is lost; the first level has number 0.
    const std::vector<std::string> expected = {
        "login", "V-0.1.0", "TUTORIAL_Clicked",
        "TUTORIAL_levelstart_0", "TUTORIAL_levelstart_",
        "TUTORIAL_levelfailed_0", "TUTORIAL_levelfailed_",
        "TUTORIAL_SkipLevel_Clicked_0", "RV_SkipLevel",
        "TUTORIAL_levelstart_0", "TUTORIAL_levelstart_",
        "TUTORIAL_levelcomplete_0", "TUTORIAL_levelcomplete_",
    };
    EXPECT_EQ(LoggedNames(), expected) << out;

    // The events with a number carry it as text under their own name.
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        const json e = json::parse(line);
        const std::string name = e["name"];
        if (name.back() == '_') EXPECT_EQ(e["parameters"], (json{{name, "0"}})) << line;
        else EXPECT_TRUE(e["parameters"].empty()) << line;
    }

    // One rewarded video and one interstitial, each from the network the chain reaches first.
    const bool nimbo = GetParam().videoNetworkUp;
    EXPECT_EQ(Count(out, "Nimbo Rewarded Video Showed Successfully"), nimbo ? 1u : 0u) << out;
    EXPECT_EQ(Count(out, "Rewarded ad full screen content closed."), nimbo ? 0u : 1u) << out;
    EXPECT_EQ(Count(out, "Nimbo Video Showed Successfully") + Count(out, "Interstitial ad full screen content closed."), 1u)
        << out;

    // The skip opened the second level and the finish was saved.
    const std::string slot = RunStride("--data-dir " + dir.string() + " save show 0 --json", code);
    ASSERT_EQ(code, 0) << slot;
    const json saved = json::parse(slot);
    EXPECT_EQ(saved["levels"][1]["locked"], false);
    EXPECT_EQ(saved["levels"][0]["coins"], 39) << "every coin of the first level";
}

TEST_P(PlaythroughByGamepad, TheLevelScreensSkipButtonOpensTheNextLevelAfterAVideo) {
    // The consent form, a while on the mode screen, PLAY of the tutorial's card. On the level screen
    // the first level is selected; down to BACK, right to SKIP LEVEL, the video to its end, Close.
    // The list is made anew with the second level open and selected, and that level is entered.
    const json steps = {Wait(60), Tap("Submit"), Wait(360), Tap("Submit"), Wait(30), Move(0, -1), Wait(2), Move(1, 0),
                        Wait(2), Tap("Submit"), Wait(300), Tap("Submit"), Wait(30), Tap("Submit"), Wait(60)};
    const fs::path replay = dir / "skip.replay.json";
    const fs::path report = dir / "skip.report.json";
    std::ofstream(replay) << json{{"version", 1}, {"fixed_dt", 0.0166667}, {"steps", steps}}.dump();
    int code = -1;
    const std::string out = RunStride("--headless --fast -v --seed 3 --data-dir " + dir.string() + " --replay " +
                                          replay.string() + " --report " + report.string(),
                                      code);
    ASSERT_EQ(code, 0) << out;
    std::ifstream in(report);
    const json r = json::parse(in, nullptr, false);
    EXPECT_EQ(r["scene"], "gameplay") << out;
    EXPECT_EQ(r["level"], 1) << out;
    const std::vector<std::string> expected = {"login", "V-0.1.0", "TUTORIAL_Clicked", "TUTORIAL_SkipLevel_Clicked_0",
                                               "RV_SkipLevel", "TUTORIAL_levelstart_1", "TUTORIAL_levelstart_"};
    EXPECT_EQ(LoggedNames(), expected) << out;
}

TEST_P(PlaythroughByGamepad, TryAgainOnTheSecondLevelBringsAnInterstitialOverTheLevelItRestarts) {
    // After the skip the second level is selected on the level screen; it is lost by four falls too,
    // and TRY AGAIN asks for an interstitial (from the second level on) that comes 0.8 s later, over
    // the level loaded meanwhile. Close is selected; once it is closed the game's input is back.
    json steps = FailAndSkipTheFirstLevel();
    steps.push_back(Tap("Submit"));
    steps.push_back(Wait(45));
    for (int i = 0; i < 3; ++i) {
        steps.push_back(FallOff());
        steps.push_back(Wait(200));
    }
    for (const json& step : {FallOff(), Wait(420), Tap("Submit"), Wait(200), Tap("Submit"), Wait(30)}) steps.push_back(step);
    steps.push_back({{"frames", 60}, {"Movement", {1, 0}}});
    const fs::path replay = dir / "again.replay.json";
    const fs::path report = dir / "again.report.json";
    std::ofstream(replay) << json{{"version", 1}, {"fixed_dt", 0.0166667}, {"steps", steps}}.dump();
    int code = -1;
    const std::string out = RunStride("--headless --fast -v --seed 3 --data-dir " + dir.string() + " --replay " +
                                          replay.string() + " --report " + report.string(),
                                      code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(Count(out, "Nimbo Video Showed Successfully") + Count(out, "Interstitial ad full screen content closed."), 1u)
        << out;
    std::ifstream in(report);
    const json r = json::parse(in, nullptr, false);
    EXPECT_EQ(r["scene"], "gameplay") << out;
    EXPECT_EQ(r["level"], 1);
    EXPECT_EQ(r["retries"], 3) << "restarted with retries to spend";
    EXPECT_EQ(r["player"]["alive"], true);
    EXPECT_GT(r["player"]["position"][2].get<double>(), 0.5) << "the player moves again once the ad is closed";
    const std::vector<std::string> names = LoggedNames();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"TUTORIAL_levelfailed_1", "TUTORIAL_levelfailed_", "TUTORIAL_levelstart_1",
                                        "TUTORIAL_levelstart_"}));
}

INSTANTIATE_TEST_SUITE_P(Networks, PlaythroughByGamepad,
                         ::testing::Values(Networks{"BothNetworks", true}, Networks{"MobileNetworkOnly", false}),
                         [](const ::testing::TestParamInfo<Networks>& info) { return std::string(info.param.name); });

TEST_F(Playthrough, TheEventsCommandSaysSoWhenThereIsNoLogYet) {
    int code = -1;
    const std::string out = RunStride("events --data-dir " + dir.string(), code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("no analytics events yet"), std::string::npos) << out;
    std::ofstream(dir / "analytics.jsonl") << "{\"name\":\"one\",\"provider\":\"Ember\"}\nnot json\n";
    const std::string some = RunStride("events --data-dir " + dir.string(), code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(some.find("Ember  one"), std::string::npos) << some;
    EXPECT_NE(some.find("analytics.jsonl:2: not an event, skipped"), std::string::npos) << some;
}

}  // namespace
