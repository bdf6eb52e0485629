// The stride executable as a user runs it: exit codes, the report, and validation messages.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;
    std::string output;
};

Result RunStride(const std::string& args) {
    std::string cmd = std::string(STRIDE_BINARY) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stride-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string DataDir() const { return "--data-dir " + (dir / "data").string(); }
    fs::path dir;
};

TEST_F(CommandLine, HeadlessRunWritesItsReport) {
    const fs::path report = dir / "r.json";
    // The real binary knows none of the test classes: a scene without them.
    Result r = RunStride("--headless --scene plain --frames 600 --assets " STRIDE_FIXTURE_DIR "/core " + DataDir() +
                   " --report " + report.string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(report);
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frames"], 600);
    EXPECT_NEAR(j["simulated_seconds"].get<double>(), 10.0, 1e-3);
    EXPECT_TRUE(j["wall_seconds"].is_number());
    EXPECT_EQ(j["scene"], "plain");
    EXPECT_TRUE(j["save_error"].is_null());
    EXPECT_TRUE(fs::exists(dir / "data" / "stride.log"));
}

TEST_F(CommandLine, ValidateNamesFileJsonPathAndField) {
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "typo.json")
        << R"({"type": "Scene", "objects": [{"id": "a", "components": [{"type": "Spinner", "degreesPerSecnd": [0, 1, 0]}]}]})";
    Result r = RunStride("validate " + DataDir() + " " + (dir / "scenes" / "typo.json").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("typo.json: /objects/0/components/0/degreesPerSecnd: unknown field \"degreesPerSecnd\" of Spinner"),
              std::string::npos)
        << r.output;
}

TEST_F(CommandLine, ShippedAssetsValidate) {
    Result r = RunStride("validate " + DataDir());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(" 0 errors"), std::string::npos) << r.output;
}

TEST_F(CommandLine, ExitCodes) {
    EXPECT_EQ(RunStride("--no-such-flag").code, 2);
    EXPECT_EQ(RunStride("--frames -3").code, 2);
    Result v = RunStride("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_FALSE(v.output.empty());
    Result missing = RunStride("--headless --frames 1 --scene nowhere " + DataDir());
    EXPECT_EQ(missing.code, 1) << missing.output;
}

}  // namespace
