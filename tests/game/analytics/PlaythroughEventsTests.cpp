// A headless run of the game from the splash, with the stand-in services answering at once and a
// simulated viewer who accepts the consent form: the event log holds exactly the events that part of
// the game sends, and `stride events` prints them one a line.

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
