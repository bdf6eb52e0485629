// Hand-made damaged and hostile inputs, fed to the real executable: `stride validate` names the file and
// field, and a run that meets the same file stops with the same message and a non-zero exit, instead
// of crashing, hanging or playing on.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code;  // exit status; -1 when the process died of a signal
    std::string output;
};

// Runs a command to its end and returns its status with stdout and stderr together. The output is
// read until it closes before pclose collects the status, so a program that hangs holds the test
// here.
Result Shell(const std::string& command) {
    Result r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Stride() { return STRIDE_BINARY; }

// Creates the parent folders first, so a case can name any path, and writes in binary so that the
// bytes land exactly as given.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Puts the text into the object list unchecked, which is what lets the cases build malformed
// scenes. An empty string gives a scene without objects.
std::string Scene(const std::string& objects) { return R"({"type": "Scene", "objects": [)" + objects + "]}"; }

// A chain of prefabs p0 … p{levels-1}, each holding `copies` instances of the next.
std::map<std::string, std::string> PrefabFan(int levels, int copies, int depthPerPrefab = 0) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < levels; ++i) {
        std::string children;
        // The last level gets no children, which ends the chain. Six levels of ten copies make 1 +
        // 10 + 100 + 1000 + 10000 + 100000 = 111111 objects from six small files.
        for (int c = 0; c < copies && i + 1 < levels; ++c)
            children += std::string(c ? "," : "") + R"({"prefab": "prefabs/p)" + std::to_string(i + 1) + R"(.json"})";
        std::string root = R"({"name": "P", "children": [)" + children + "]}";
        // Wraps the root in further objects. Twelve prefabs with nine wrappers each are only 10
        // deep on their own but 120 deep once joined.
        for (int d = 0; d < depthPerPrefab; ++d) root = R"({"name": "N", "children": [)" + root + "]}";
        files["prefabs/p" + std::to_string(i) + ".json"] = R"({"type": "Prefab", "root": )" + root + "}";
    }
    // The scene holds one instance of p0, so loading it sets off the whole expansion.
    files["scenes/case.json"] = Scene(R"({"prefab": "prefabs/p0.json"})");
    return files;
}

class HostileInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("stride-hostile-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have left this folder without permissions, and remove_all could not empty it
        // then. The error code takes the failure in the tests that have no such folder.
        fs::permissions(dir / "assets" / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Data() const { return " --data-dir " + (dir / "data").string(); }
    std::string Assets() const { return " --assets " + (dir / "assets").string(); }
    fs::path dir;
};

// Each case is checked twice, by validate and by a real run, and both must give the same message;
// a fault that only one of them notices fails the test.
TEST_F(HostileInput, BrokenAssetsAreNamedByValidateAndStopTheRun) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;  // below the asset folder; the scene is scenes/case.json
        std::string message;                        // in validate's output and in the run's
    };
    // These openings are left unfinished on purpose: a case adds one field and the closing
    // brackets.
    const std::string game = R"({"id": "g", "components": [{"type": "Game", )";
    const std::string saver = R"({"id": "s", "components": [{"type": "GameSaver", )";
    // The numbers lie just past a type's limits: 1e400 is beyond double, 1e39 fits double but not
    // float, and 3000000000 exceeds the int maximum of 2147483647. The layer 4294967296 is 2 to
    // the 32nd, which cut to 32 bits would become 0, a valid layer, so it must be refused before
    // any narrowing.
    const Case cases[] = {
        {"number beyond double range", {{"scenes/case.json", Scene(R"({"id": "a", "position": [1e400, 0, 0]})")}}, "1e400"},
        {"nesting deeper than any asset",
         {{"scenes/case.json", Scene(std::string(100000, '[') + std::string(100000, ']'))}}, "nested more than 128"},
        {"float beyond float range", {{"scenes/case.json", Scene(R"({"id": "a", "position": [1e39, 0, 0]})")}},
         "scenes/case.json: /objects/0/position: element 0: number 1e+39 out of range"},
        {"fraction beyond int range", {{"scenes/case.json", Scene(game + R"("initialRetries": 3000000000.0}]})")}},
         "/objects/0/components/0/initialRetries: integer 3000000000.0 out of range"},
        {"unsigned beyond int range", {{"scenes/case.json", Scene(game + R"("initialRetries": 18446744073709551615}]})")}},
         "integer 18446744073709551615 out of range"},
        {"event argument beyond int range",
         {{"scenes/case.json",
           Scene(game + R"("OnSavingRequested": [{"target": "#g", "operation": "RequestUnlockMode", "argument": 10000000000}]}]})")}},
         "/objects/0/components/0/OnSavingRequested/0/argument: operation \"RequestUnlockMode\" takes an integer"},
        {"layer that wraps to 0 as an int", {{"scenes/case.json", Scene(R"({"id": "a", "layer": 4294967296})")}},
         "/objects/0/layer: a layer is an integer from 0 to 31"},
        {"enum number without a name", {{"scenes/case.json", Scene(saver + R"("mode": 7}]})")}},
         "/objects/0/components/0/mode: unknown value 7"},
        {"file name leaving the data folder", {{"scenes/case.json", Scene(saver + R"("fileName": "../../escaped"}]})")}},
         "/objects/0/components/0/fileName: a file name cannot contain '/'"},
        {"file name with no room for a kept-aside copy",
         {{"scenes/case.json", Scene(saver + R"("fileName": ")" + std::string(226, 'n') + R"("}]})")}}, "at most 200 bytes"},
        {"prefab holding itself twice",
         {{"prefabs/coin.json",
           R"({"type": "Prefab", "root": {"name": "Coin", "children": [{"prefab": "prefabs/coin.json"}, {"prefab": "prefabs/coin.json"}]}})"},
          {"scenes/case.json", Scene(R"({"prefab": "prefabs/coin.json"})")}},
         "prefab \"prefabs/coin.json\" holds itself"},
        {"prefabs expanding a hundred thousand times", PrefabFan(6, 10), "more than 50000 objects in one load"},
        {"objects nested past the hierarchy limit", PrefabFan(12, 1, 9), "objects nested more than 100 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty asset folder, so that a prefab from an earlier case
        // cannot be picked up.
        fs::remove_all(dir / "assets");
        for (const auto& [file, text] : c.files) Write(dir / "assets" / file, text);

        // Here the scene is named by its path, while the run below finds the same file through the
        // asset folder and the scene name.
        const Result v = Shell(Stride() + " validate" + Data() + " " + (dir / "assets" / "scenes" / "case.json").string());
        EXPECT_EQ(v.code, 1) << v.output;
        EXPECT_NE(v.output.find(c.message), std::string::npos) << v.output;

        const Result r = Shell(Stride() + " --headless --frames 5 --scene case" + Assets() + Data());
        // Code 1 also rules out a crash, which would not show up as an ordinary failure exit.
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }

    // The execution order is read before any scene: a broken one stops the run as well.
    fs::remove_all(dir / "assets");
    // The scene itself is valid, so the order file is the only thing that can stop this run.
    Write(dir / "assets" / "scenes" / "case.json", Scene(R"({"id": "a"})"));
    Write(dir / "assets" / "settings" / "ExecutionOrder.json", R"({"type": "ExecutionOrder", "order": {"Camera": 1e400}})");
    const Result r = Shell(Stride() + " --headless --frames 5 --scene case" + Assets() + Data());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("settings/ExecutionOrder.json: /: not valid JSON"), std::string::npos) << r.output;
}

TEST_F(HostileInput, RecordedInputIsBoundedAndFoundWhereverItLies) {
    Write(dir / "assets" / "scenes" / "case.json", Scene(R"({"id": "a"})"));
    std::string steps;
    // Makes 65 steps with a new action in each, numbered from 0. Action64 in step 64 is the 65th
    // name, the first beyond the limit of 64, and the message must point at it.
    for (int i = 0; i < 65; ++i) steps += std::string(i ? "," : "") + R"({"frames": 1, "Action)" + std::to_string(i) + R"(": true})";
    const fs::path wide = dir / "wide.json";
    Write(wide, R"({"version": 1, "steps": [)" + steps + "]}");
    const Result v = Shell(Stride() + " validate" + Data() + " " + wide.string());
    EXPECT_EQ(v.code, 1) << v.output;
    EXPECT_NE(v.output.find("/steps/64/Action64: a replay names at most 64 actions"), std::string::npos) << v.output;
    // No frame count is given: the run has to end because the replay is refused.
    const Result r = Shell(Stride() + " --headless --scene case --replay " + wide.string() + Assets() + Data());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("at most 64 actions"), std::string::npos) << r.output;

    // A device is not read without end (nor a FIFO waited on).
    const Result zero = Shell(Stride() + " --headless --scene case --replay /dev/zero" + Assets() + Data());
    EXPECT_EQ(zero.code, 1) << zero.output;
    EXPECT_NE(zero.output.find("/dev/zero': not a regular file"), std::string::npos) << zero.output;

    // A well-formed replay outside any replays folder is recognised as one.
    const fs::path plain = dir / "elsewhere" / "take.json";
    // Neither folder nor file name hints at a replay, so the content has to identify it. Exit code
    // 0 shows that it was not taken for a broken scene.
    Write(plain, R"({"version": 1, "steps": [{"frames": 3, "Jump": true}]})");
    const Result ok = Shell(Stride() + " validate" + Data() + " " + plain.string());
    EXPECT_EQ(ok.code, 0) << ok.output;
}

TEST_F(HostileInput, ValidateReadsWhatItCanAndSaysWhatItCannot) {
    // A sound is checked as a sound; a FIFO or a folder it cannot enter is reported, not waited on or
    // skipped in silence; /proc is walked without an abort.
    const fs::path wav = fs::path(STRIDE_DEFAULT_ASSET_DIR) / "audio";
    fs::path anyWav;
    // Directory order is unspecified, so which sound ends up here can vary; the check has to hold
    // for whichever it is.
    for (const auto& e : fs::directory_iterator(wav))
        if (e.path().extension() == ".wav") anyWav = e.path();
    ASSERT_FALSE(anyWav.empty());
    Result r = Shell(Stride() + " validate" + Data() + " " + anyWav.string());
    EXPECT_EQ(r.code, 0) << r.output;
    // A JSON complaint would mean that the sound had been handed to the wrong checker.
    EXPECT_EQ(r.output.find("not valid JSON"), std::string::npos) << r.output;

    // Starts like a WAV file but has no valid content, so it must be reported as a bad sound and
    // again not as bad JSON.
    Write(dir / "assets" / "audio" / "bad.wav", "RIFF not really");
    r = Shell(Stride() + " validate" + Data() + " " + (dir / "assets" / "audio" / "bad.wav").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("bad.wav"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("not valid JSON"), std::string::npos) << r.output;

    const fs::path fifo = dir / "assets" / "scenes" / "pipe.json";
    fs::create_directories(fifo.parent_path());
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so the kind of file must be checked first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    r = Shell(Stride() + " validate" + Data() + " " + fifo.string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("not a regular file"), std::string::npos) << r.output;
    // Removed so that it plays no part in the folder check further down.
    fs::remove(fifo);

    r = Shell(Stride() + " validate" + Data() + " /proc");
    // What /proc holds differs between machines and changes during the walk, so no particular exit
    // code is expected, only a normal exit and the closing summary.
    EXPECT_NE(r.code, -1) << r.output;
    EXPECT_NE(r.output.find("files checked"), std::string::npos) << r.output;

    // A folder the user cannot list (root lists everything, so the check runs as nobody then).
    Write(dir / "assets" / "scenes" / "good.json", Scene(R"({"id": "a"})"));
    fs::create_directories(dir / "assets" / "locked");
    // A valid scene that the walk must not reach; it would raise the count checked at the end.
    Write(dir / "assets" / "locked" / "hidden.json", Scene(""));
    fs::permissions(dir / "assets" / "locked", fs::perms::none);
    std::string as;
    if (::geteuid() == 0) {
        // Skipping here costs only the folder check, as the checks above have already run.
        if (Shell("command -v setpriv").code != 0) GTEST_SKIP() << "no setpriv to drop root";
        // The run under the other user must be able to enter the test folder and write its log and
        // data.
        fs::permissions(dir, fs::perms::all);
        fs::permissions(dir / "data", fs::perms::all);
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    r = Shell(as + Stride() + " validate" + Data() + " " + (dir / "assets").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("locked: cannot read folder"), std::string::npos) << r.output;
    // Only good.json counts as checked: the locked folder is reported, but the rest of the tree is
    // still read.
    EXPECT_NE(r.output.find("1 files checked"), std::string::npos) << r.output;
}

TEST_F(HostileInput, CommandLineNumbersOutsideTheirRangeAreUsageErrors) {
    // 18446744073709551616 is 2 to the 64th, one more than the largest 64-bit seed, and the
    // message must state that largest value. Comparisons with nan are false, so a range test like
    // x <= 0 lets it through; hence the separate word "finite".
    const std::pair<const char*, const char*> cases[] = {
        {"--fixed-dt nan", "finite"},
        {"--fixed-dt inf", "finite"},
        {"--fixed-dt 0", "not in range"},
        {"--seed 18446744073709551616", "18446744073709551615"},
        {"--seed -1", "whole number"},
        {"--frames 99999999999", "frames"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(args);
        // The tested options follow --frames 1, so in the last case the oversized frame count is
        // the later of the two.
        const Result r = Shell(Stride() + " --headless --frames 1 " + args + Data());
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    }
    // The largest seed itself must be accepted, which fixes the limit from the other side.
    EXPECT_EQ(Shell(Stride() + " --headless --frames 1 --seed 18446744073709551615 --fixed-dt 0.02" + Data()).code, 0);
}

// Runs a command without root's rights, so that file permissions hold (empty when not root).
std::string Unprivileged() {
    if (::geteuid() != 0) return {};
    // "none" is a marker and not a command prefix; a caller must test for it and skip before
    // putting the result in front of a command.
    if (Shell("command -v setpriv").code != 0) return "none";
    return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

// Plays a recorded tutorial level. The save test relies on this run getting as far as saving,
// because it expects that save to fail.
std::string TutorialRun() {
    return Stride() + " --mode TUTORIAL --level 0 --headless --replay " STRIDE_DEFAULT_ASSET_DIR "/replays/gameplay-tutorial-0.json";
}

TEST_F(HostileInput, SaveThatCannotReachStorageFailsTheRunAndSaysWhy) {
    const std::string as = Unprivileged();
    if (as == "none") GTEST_SKIP() << "no setpriv to drop root";
    fs::permissions(dir, fs::perms::all);
    // The report gets a folder apart from the data, since it must still be written when the data
    // folder refuses writing.
    fs::create_directories(dir / "out");
    fs::permissions(dir / "out", fs::perms::all);
    const fs::path data = dir / "data";

    struct Case {
        const char* name;
        fs::perms folder;
        bool unreadableSlot;
    };
    // The first case allows reading and entering to all but writing only to the owner, which stops
    // a run that has been moved to another user. In the second the folder is writable and the slot
    // file is the obstacle.
    for (const Case& c : {Case{"read-only data folder", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                           fs::perms::others_read | fs::perms::others_exec, false},
                          Case{"slot that cannot be read", fs::perms::all, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data);
        const std::string old = "an intact slot the player cannot read";
        if (c.unreadableSlot) {
            Write(data / "save_0.data", old);
            // Only the owner may read the slot, so a run moved to another user cannot open it.
            fs::permissions(data / "save_0.data", fs::perms::owner_read | fs::perms::owner_write);
        }
        // When the test is not root, the run has the same user as the folder's owner, so the
        // owner's own write permission has to go as well.
        if (as.empty() && !c.unreadableSlot) fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
        else fs::permissions(data, c.folder);
        const fs::path report = dir / "out" / "report.json";
        // Removes the previous case's report, so that a run that writes none cannot pass on the
        // old one.
        fs::remove(report);
        const Result r = Shell(as + TutorialRun() + " --data-dir " + data.string() + " --report " + report.string());
        // Given back before the checks: the test must look into the folder, and the next round or
        // the teardown must be able to empty it.
        fs::permissions(data, fs::perms::all);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("stride: progress was not saved: "), std::string::npos) << r.output;
        std::ifstream in(report);
        const auto j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(j.is_object()) << r.output;
        // A run that saved has null here, so a script can tell the two apart without reading the
        // output.
        EXPECT_TRUE(j["save_error"].is_string()) << j.dump();
        if (c.unreadableSlot) {
            std::ifstream slot(data / "save_0.data");
            // The unreadable slot must keep its exact bytes, and no copy marked as damaged may
            // appear: failing to read a file does not show that it is broken.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(slot), {}), old);
            for (const auto& e : fs::directory_iterator(data)) EXPECT_EQ(e.path().string().find(".damaged-"), std::string::npos);
        }
    }
}

TEST_F(HostileInput, TerminationEndsTheRunAndLeavesNothingHalfMade) {
    // An endless headless run; the signal comes once it has started (its log file exists), whether it
    // is still loading or already in its frames.
    const fs::path data = dir / "data";
    // Uses fork and exec instead of Shell because the test needs the process id of the program
    // itself to signal it and read its own status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string out = (dir / "out.txt").string();
        // stderr starts the file afresh and stdout then appends, so the second opening does not
        // empty it.
        std::freopen(out.c_str(), "w", stderr);
        std::freopen(out.c_str(), "a", stdout);
        ::execl(STRIDE_BINARY, STRIDE_BINARY, "--headless", "--scene", "sandbox", "--data-dir", data.c_str(),
                static_cast<char*>(nullptr));
        // Reached only if exec fails. The child must leave at once, or it would go on as a second
        // copy of the test program.
        std::_Exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    while (!fs::exists(data / "stride.log") && (ended = ::waitpid(child, &status, WNOHANG)) == 0) ::usleep(1000);
    // waitpid with WNOHANG returns 0 while the child lives. Another value means it ended before
    // its log appeared, which also stops the polling loop from running forever.
    ASSERT_EQ(ended, 0) << "the run ended before it was signalled";
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the game";
    // SIGTERM is 15, so the expected code is 143, the value a shell reports for a program ended by
    // that signal.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // A name with ".tmp-" left in the folder would be a write that was begun and not finished.
    for (const auto& e : fs::directory_iterator(data)) EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos);
}

}  // namespace
