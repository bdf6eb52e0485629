// The stride executable as a user runs it: exit codes, the report, and validation messages.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The code is -1 when the command could not be started or its shell did not exit normally.
struct Result {
    int code;
    std::string output;
};

// `env`: variables put before the command ("NAME=value ...").
Result RunStride(const std::string& args, const std::string& env = "") {
    // Sends stderr into the same pipe, so a test finds a message whichever stream it went to. The
    // shell splits this string at spaces and no path is quoted, so the paths used here must not
    // contain any.
    std::string cmd = env + " " + std::string(STRIDE_BINARY) + " " + args + " 2>&1";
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

// Gives each test a folder of its own, named after process and test, so that test programs running
// side by side do not share files.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stride-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier, interrupted process with the same id may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Keeps log and saves inside the test's folder; the program creates the data folder itself.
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
    // The last argument turns exceptions off: a missing or broken report yields a discarded value,
    // which the next line turns into an ordinary test failure.
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frames"], 600);
    // 600 frames in 10 seconds means a fixed step of 1/60 s; the tolerance leaves room for
    // rounding in the sum.
    EXPECT_NEAR(j["simulated_seconds"].get<double>(), 10.0, 1e-3);
    EXPECT_TRUE(j["wall_seconds"].is_number());
    EXPECT_EQ(j["scene"], "plain");
    EXPECT_TRUE(j["save_error"].is_null());
    EXPECT_TRUE(fs::exists(dir / "data" / "stride.log"));
}

TEST_F(CommandLine, ValidateNamesFileJsonPathAndField) {
    fs::create_directories(dir / "scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the program reads it.
    std::ofstream(dir / "scenes" / "typo.json")
        << R"({"type": "Scene", "objects": [{"id": "a", "components": [{"type": "Spinner", "degreesPerSecnd": [0, 1, 0]}]}]})";
    // The misspelt field sits in the first component of the first object, which gives the path
    // /objects/0/components/0 expected below.
    Result r = RunStride("validate " + DataDir() + " " + (dir / "scenes" / "typo.json").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("typo.json: /objects/0/components/0/degreesPerSecnd: unknown field \"degreesPerSecnd\" of Spinner"),
              std::string::npos)
        << r.output;
}

// Counts matches by searching on from one character past the last hit.
int Occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST_F(CommandLine, ValidateChecksTheBuildListAndTheScenesItNames) {
    fs::create_directories(dir / "assets" / "scenes");
    // Entry 2 has no file, 3 repeats entry 0, 4 leaves the folder and 5 is a number; with the
    // unknown startScene field that makes five errors in the list itself.
    std::ofstream(dir / "assets" / "scenes" / "build.json")
        << R"({"scenes": ["start", "broken", "nowhere", "start", "../outside", 7], "startScene": "start"})";
    std::ofstream(dir / "assets" / "scenes" / "start.json") << R"({"type": "Scene", "objects": []})";
    std::ofstream(dir / "assets" / "scenes" / "broken.json") << R"({"type": "Scene", "objects": [], "colour": 1})";
    const std::string list = (dir / "assets" / "scenes" / "build.json").string();
    // Asks once for the list file and once for the whole folder; both must give the same findings.
    for (const std::string& asked : {list, (dir / "assets").string()}) {
        SCOPED_TRACE(asked);
        Result r = RunStride("validate " + DataDir() + " " + asked);
        EXPECT_EQ(r.code, 1) << r.output;
        for (const char* expected : {
                 "build.json: /startScene: unknown field \"startScene\" of the build list",
                 "build.json: /scenes/2: no scene file scenes/nowhere.json",
                 "build.json: /scenes/3: \"start\" is on the build list twice (first at /scenes/0)",
                 "build.json: /scenes/4: scene name \"../outside\" must name a file inside scenes/",
                 "build.json: /scenes/5: expected a scene name",
             })
            EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
        // The folder walk and the build list both lead to broken.json, yet its error may appear
        // only once.
        EXPECT_EQ(Occurrences(r.output, "broken.json: /colour"), 1) << "a named scene is checked, once\n" << r.output;
        // The files are build.json, start.json and broken.json; the sixth error is the unknown
        // colour field in the last.
        EXPECT_NE(r.output.find("3 files checked, 6 errors"), std::string::npos) << r.output;
    }
    // Replaces the list with an empty one, which must count as an error rather than as nothing to
    // check.
    std::ofstream(dir / "assets" / "scenes" / "build.json") << R"({"scenes": []})";
    Result empty = RunStride("validate " + DataDir() + " " + list);
    EXPECT_EQ(empty.code, 1);
    EXPECT_NE(empty.output.find("build.json: /scenes: the build list names no scene"), std::string::npos) << empty.output;
}

TEST_F(CommandLine, ValidatingAFolderByPathAgreesWithValidatingItAsTheAssets) {
    // A copy of the shipped assets outside the build's asset folder, so each file is placed by its own folder.
    fs::copy(STRIDE_DEFAULT_ASSET_DIR, dir / "copy", fs::copy_options::recursive);
    const std::string copy = (dir / "copy").string();
    Result byPath = RunStride("validate " + DataDir() + " " + copy);
    Result asAssets = RunStride("validate " + DataDir() + " --assets " + copy);
    Result shipped = RunStride("validate " + DataDir());
    EXPECT_EQ(byPath.code, 0) << byPath.output;
    // Compares the whole text, so a message that carried the folder's own location would fail the
    // test.
    EXPECT_EQ(byPath.output, asAssets.output);
    EXPECT_EQ(byPath.output, shipped.output);
}

TEST_F(CommandLine, ShippedAssetsValidate) {
    Result r = RunStride("validate " + DataDir());
    EXPECT_EQ(r.code, 0) << r.output;
    // The leading space keeps a count such as "10 errors" from matching.
    EXPECT_NE(r.output.find(" 0 errors"), std::string::npos) << r.output;
}

// Opening a sound driver costs more than a menu frame: a window's run opens it once its first frame is
// drawn, so a run of one frame never does, and a longer one still has sound.
TEST_F(CommandLine, AWindowOpensSoundAfterItsFirstFrame) {
    // SDL's offscreen and dummy drivers let a window run go ahead on a machine without display or
    // sound card; the last variable limits the threads of Mesa's software renderer.
    const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2";
    const std::string run = "-v --scene plain --assets " STRIDE_FIXTURE_DIR "/core " + DataDir() + " --frames ";
    const Result one = RunStride(run + "1", env);
    // A machine that cannot open a window skips the test, but with CI set the assertion below
    // fails instead, so the check cannot drop out there unnoticed.
    if (one.code != 0 && one.output.find("cannot open a window") != std::string::npos && !std::getenv("CI"))
        GTEST_SKIP() << "no offscreen OpenGL context: " << one.output;
    ASSERT_EQ(one.code, 0) << one.output;
    EXPECT_EQ(one.output.find("Sound output open"), std::string::npos) << one.output;
    const Result three = RunStride(run + "3", env);
    ASSERT_EQ(three.code, 0) << three.output;
    // Also gives the first run its meaning: the line does appear once sound opens, so its absence
    // after one frame is no accident of wording.
    EXPECT_NE(three.output.find("Sound output open (SDL audio driver \"dummy\")"), std::string::npos) << three.output;
}

// A headless run draws nothing, plays nothing and sends nothing: the libraries for that (each costing the
// start its loading) stay unopened, while a window's run opens them. The loader names every library it
// opens when asked to (LD_DEBUG).
TEST_F(CommandLine, AHeadlessRunOpensNoLibraryOfWindowsSoundOrNetwork) {
    const std::string run = "--scene plain --assets " STRIDE_FIXTURE_DIR "/core " + DataDir() + " --frames 1";
    const Result headless = RunStride("--headless " + run, "LD_DEBUG=files");
    ASSERT_EQ(headless.code, 0) << headless.output;
    // A control: this library is expected in a headless run too. Without it the loader printed
    // nothing, and the absence checks below would pass without having tested anything.
    ASSERT_NE(headless.output.find("libBulletDynamics"), std::string::npos) << "the loader said nothing: " << headless.output;
    for (const char* library : {"libepoxy", "libSDL2", "libSDL2_mixer", "libcurl", "libGL", "libEGL"})
        EXPECT_EQ(headless.output.find(library), std::string::npos) << library << " was opened";

    const Result window = RunStride(run, "LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2");
    if (window.code != 0 && window.output.find("cannot open a window") != std::string::npos && !std::getenv("CI"))
        GTEST_SKIP() << "no offscreen OpenGL context";
    ASSERT_EQ(window.code, 0) << window.output;
    // Shows that the names searched for above are the ones the loader prints when these libraries
    // are opened.
    for (const char* library : {"libepoxy", "libSDL2"})
        EXPECT_NE(window.output.find(library), std::string::npos) << library << " was not opened: the window drew without it?";
}

// Code 2 stands for a command line that makes no sense, 1 for a sensible one that fails while
// running, and 0 for success.
TEST_F(CommandLine, ExitCodes) {
    EXPECT_EQ(RunStride("--no-such-flag").code, 2);
    EXPECT_EQ(RunStride("--frames -3").code, 2);
    Result levelAlone = RunStride("--level 1 --headless --frames 1 " + DataDir());
    EXPECT_EQ(levelAlone.code, 2) << "a level is a level of a mode";
    // The message must name the option that is absent, not just refuse the one given.
    EXPECT_NE(levelAlone.output.find("--mode"), std::string::npos) << levelAlone.output;
    Result v = RunStride("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_FALSE(v.output.empty());
    // The options are well formed and only the scene does not exist, so this is a failed run and
    // not a usage error.
    Result missing = RunStride("--headless --frames 1 --scene nowhere " + DataDir());
    EXPECT_EQ(missing.code, 1) << missing.output;
}

}  // namespace
