/*
 * Checks the engine's process-wide settings and its contact with a Linux desktop: where data is
 * stored, how links are opened, how the route table and memory figures are read, and which values
 * the setters hold on to. HasDefaultRoute and MemTotalMegabytes take their text as an argument, so
 * tables of cases can stand in for the real system. Link opening is tested by two routes, a record
 * file named by STRIDE_OPEN_URL_LOG and a fake xdg-open placed on PATH. The settings are static
 * and outlive a test, so a test that changes them has to think of the ones that run after it.
 */
#include "engine/core/Application.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <climits>
#include <thread>

namespace {

using namespace storage_test;
using engine::Application;
using engine::LogLevel;
using engine::NetworkReachability;

TEST(StorageApplication, DefaultDataPathFollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // XDG_DATA_HOME counts when it holds an absolute path. With relative/data it is ignored and
    // the result is built from HOME, giving /home/ada/.local/share/stride.
    const Case cases[] = {
        {"/srv/data", "/home/ada", "/srv/data/stride"},
        {"/srv/data/", "/home/ada", "/srv/data/stride"},
        {"relative/data", "/home/ada", "/home/ada/.local/share/stride"},
        {"", "/home/ada", "/home/ada/.local/share/stride"},
        {std::nullopt, "/home/ada", "/home/ada/.local/share/stride"},
        {std::nullopt, "/home/with space", "/home/with space/.local/share/stride"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XDG_DATA_HOME=" + c.xdg.value_or("<unset>") + " HOME=" + c.home.value_or("<unset>"));
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Both sides are normalised, so a doubled slash left over from /srv/data/ does not count
        // as a difference.
        EXPECT_EQ(Application::DefaultDataPath().lexically_normal(), c.expected.lexically_normal());
    }
}

// With neither variable to build on, the result must still be absolute, because a relative path
// would move with the working directory of the process. The test fixes the last component and
// leaves the base folder open.
TEST(StorageApplication, DataPathWithoutHomeIsStillAbsolute) {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    const fs::path path = Application::DefaultDataPath();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), "stride");
}

TEST(StorageApplication, SetPersistentDataPathCreatesFolder) {
    TempDir dir;
    Application::SetPersistentDataPath(dir / "nested" / "data");
    EXPECT_EQ(Application::persistentDataPath(), dir / "nested" / "data");
    EXPECT_TRUE(fs::is_directory(dir / "nested" / "data"));

    // The variable has to be set before the next call, because an empty path makes
    // SetPersistentDataPath fall back to the default location, and that is derived from the
    // environment. The fallback folder must be created just like an explicit one.
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").string());
    Application::SetPersistentDataPath({});
    EXPECT_EQ(Application::persistentDataPath(), dir / "xdg" / "stride");
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "stride"));
    Application::SetPersistentDataPath({});
}

// Members are initialised in declaration order, and that order matters: record is built from dir,
// and hook is built from record. With the hook set, an accepted link is written to the record
// file, so a test can read back what OpenURL let through.
class StorageOpenURL : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
    const fs::path record = dir / "opened.txt";
    ScopedEnv hook{"STRIDE_OPEN_URL_LOG", record.string()};
};

TEST_F(StorageOpenURL, RefusesAnythingButPlainWebLinks) {
    // The entries cover wrong schemes, missing hosts, characters before the scheme, blanks,
    // control characters and excess length. The link with a NUL passes its length, 20 characters
    // up to the last slash plus the NUL plus 4 for .txt, which is 25; without it the string would
    // end at the NUL and become an acceptable link.
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "JAVASCRIPT:alert(1)",
        "ftp://example.com/file",
        "mailto:someone@example.com",
        "httpx://example.com",
        "http:/example.com",
        "//example.com",
        "",
        "http://",
        "https://",
        "https:///etc/passwd",
        " https://example.com",
        "-https://example.com",
        "https://example.com/a b",
        "https://example.com/\n--help",
        "https://example.com/\r\nHost: evil",
        "https://exa\tmple.com",
        std::string("https://example.com/\0.txt", 25),
        "https://example.com/\x7f",
        "https://example.com/\xc2\x85next",  // a Unicode control character
        "https://example.com/" + std::string(9000, 'a'),
    };
    for (const std::string& url : refused) {
        // Cutting the trace at 80 characters keeps the link of 9020 characters from flooding a
        // failure report.
        SCOPED_TRACE(url.substr(0, 80));
        // Without this, the warning from the previous link would satisfy the check for the current
        // one.
        log.messages.clear();
        EXPECT_FALSE(Application::IsOpenableURL(url));
        EXPECT_FALSE(Application::OpenURL(url));
        EXPECT_TRUE(log.Has(LogLevel::Warning, "refused")) << log.All();
        for (const auto& [level, text] : log.messages) {
            EXPECT_EQ(text.find('\n'), std::string::npos) << "a refused link must not split the log line";
        }
    }
    // The hook would have created the record on the first link let through, so its absence covers
    // the whole loop.
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(StorageOpenURL, RecordsAcceptedLinksThroughTestHook) {
    // The last link is full of shell syntax yet valid as a link. It must be accepted and passed on
    // unchanged, not refused or escaped.
    const std::string accepted[] = {
        "https://example.com",
        "http://example.com/path?q=1&r=2#frag",
        "HTTPS://EXAMPLE.COM/",
        "https://example.com/a%20b",
        "https://user@example.com:8080/x",
        "https://example.com/?q=$(touch${IFS}pwned);ls|cat`id`&x='y'",
    };
    std::string expected;
    for (const std::string& url : accepted) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(Application::IsOpenableURL(url));
        EXPECT_TRUE(Application::OpenURL(url)) << log.All();
        expected += url + "\n";
    }
    // One line per link, in call order and byte for byte, so the record is appended to rather than
    // rewritten on each call.
    EXPECT_EQ(Slurp(record), expected);
    // A shell that expanded the last link would have run touch and left this file in the working
    // directory.
    EXPECT_FALSE(fs::exists("pwned"));
}

// Polls for a file that another process writes.
bool WaitForFile(const fs::path& file, std::chrono::seconds timeout) {
    // A steady clock keeps the limit right even if the system time is changed while waiting.
    // Existence is all that is polled, so a writer whose content matters must put the finished
    // file in place in one step.
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(StorageApplication, OpenURLStartsXdgOpenWithLinkAsOneArgumentAndDoesNotWait) {
    TempDir dir;
    LogCapture log;
    fs::create_directories(dir / "bin");
    // The script writes the argument count and then one argument per line to a temporary name, and
    // renames it to .args when complete, so WaitForFile cannot catch it half written. It then
    // loops until .release appears and creates .done as its last act.
    const fs::path script = dir / "bin" / "xdg-open";
    // Records its arguments, then lingers until the test lets it go (a minute at most): OpenURL must
    // return while it still runs.
    Spit(script,
         "#!/bin/sh\n"
         "exec >/dev/null 2>&1 </dev/null\n"
         "printf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n"
         "i=0; while [ ! -e \"$0.release\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n"
         "touch \"$0.done\"\n");
    // The script must be executable, or the search through PATH could not start it.
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // The hook has to be off here, since otherwise the link would go to the record file and no
    // process would be started.
    ScopedEnv hook("STRIDE_OPEN_URL_LOG", std::nullopt);
    // The fake folder comes first so that it wins over an installed xdg-open. The system folders
    // stay on the path because the script itself needs mv, sleep and touch.
    ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");

    const std::string url =
        "https://example.com/?q=$(touch${IFS}" + (dir / "pwned").string() + ");x=`id`&y='z'|w";
    EXPECT_TRUE(Application::OpenURL(url)) << log.All();
    // The script creates .done after its release or after about 60 seconds of looping, and the
    // release has not been given yet. Finding the file now would mean OpenURL sat through the
    // whole loop.
    EXPECT_FALSE(fs::exists(script.string() + ".done")) << "OpenURL waited for xdg-open to finish";

    ASSERT_TRUE(WaitForFile(script.string() + ".args", std::chrono::seconds(60)));
    // The leading 1 is the argument count: the link arrived whole, not split at the semicolon,
    // ampersand or pipe.
    EXPECT_EQ(Slurp(script.string() + ".args"), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    // Releasing the script and waiting for its last step keeps the temporary folder in place until
    // the script has finished with it.
    Spit(script.string() + ".release", "");
    EXPECT_TRUE(WaitForFile(script.string() + ".done", std::chrono::seconds(60)));
}

TEST(StorageApplication, OpenURLWithoutXdgOpenFails) {
    TempDir dir;
    LogCapture log;
    ScopedEnv hook("STRIDE_OPEN_URL_LOG", std::nullopt);
    // PATH names just the new temporary folder, which holds no xdg-open, so the launch must fail,
    // and the failure must reach the caller instead of being lost in a child process.
    ScopedEnv path("PATH", dir.path().string());
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Has(LogLevel::Warning, "xdg-open")) << log.All();
}

TEST(StorageApplication, ReachabilityOverrideWins) {
    for (auto value : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                       NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Application::SetReachabilityOverride(value);
        EXPECT_EQ(Application::internetReachability(), value);
    }
    // The override is static, so it is cleared to keep later tests from seeing the last value of
    // the loop.
    Application::SetReachabilityOverride(std::nullopt);
}

TEST(StorageApplication, DefaultRouteOnInterfaceThatIsUp) {
    // The tables follow the layout of /proc/net/route, with a header line and then one route per
    // line. A default route has an all-zero destination and mask.
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string local = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    struct Case {
        const char* name;
        std::string table;
        bool reachable;
    };
    // The flags column is a hexadecimal bit set: 0003 is up plus gateway, 0002 lacks the up bit,
    // and 0201 is up but rejecting. The truncated line stops before the mask, so it cannot be
    // shown to be a default route. The last entry uses spaces and no final newline, so neither
    // tabs nor a line end may be required.
    const Case cases[] = {
        {"default route via gateway",
         header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n" + local, true},
        {"only a local network", header + local, false},
        {"empty table", "", false},
        {"header only", header, false},
        {"default route not up", header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         false},
        {"default route rejected", header + "eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n",
         false},
        {"default route on a down interface",
         header + "down0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"second interface has it",
         header + local + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n", true},
        {"truncated line", header + "eth0\t00000000\t010200C0\t0003\n", false},
        {"no trailing newline", header + "eth0 00000000 010200C0 0003 0 0 0 00000000 0 0 0", true},
    };
    // Interface state is passed in as a function, so the result does not depend on the network of
    // the machine running the test.
    const auto up = [](const std::string& name) { return name != "down0"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Application::HasDefaultRoute(c.table, up), c.reachable);
    }
}

TEST(StorageApplication, FrameRateAndQualityStayInRange) {
    // Zero and negative rates all become -1, while positive ones are kept as given.
    const std::pair<int, int> frameRates[] = {{60, 60}, {1, 1}, {0, -1}, {-30, -1}, {-1, -1}};
    for (auto [set, expected] : frameRates) {
        Application::SetTargetFrameRate(set);
        EXPECT_EQ(Application::targetFrameRate(), expected) << set;
    }
    Application::SetTargetFrameRate(-1);

    const int before = engine::QualitySettings::GetQualityLevel();
    // Levels are clamped to 0 through 5, so 6 and INT_MAX both give 5 and negative values give 0.
    // The extremes also catch arithmetic that would overflow before clamping.
    const std::pair<int, int> levels[] = {{INT_MIN, 0}, {-1, 0}, {0, 0},      {3, 3},
                                          {5, 5},       {6, 5},  {INT_MAX, 5}};
    for (auto [set, expected] : levels) {
        engine::QualitySettings::SetQualityLevel(set);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), expected) << set;
        EXPECT_FALSE(engine::QualitySettings::names().at(expected).empty());
    }
    EXPECT_EQ(engine::QualitySettings::names().size(), std::size_t(engine::QualitySettings::k_levelCount));
    engine::QualitySettings::SetQualityLevel(before);
}

TEST(StorageApplication, MemorySizeFromMeminfo) {
    struct Case {
        const char* name;
        std::string text;
        int megabytes;
    };
    // Kilobytes are divided by 1024 and rounded down: 16318452 / 1024 is just under 15936, so
    // 15935 is expected. The huge value exceeds an int even after the division and is capped at
    // INT_MAX. An absent or unreadable figure gives 0, and MemTotalish shows that the key must
    // match in full.
    const Case cases[] = {
        {"usual", "MemTotal:       16318452 kB\nMemFree:         1010000 kB\n", 15935},
        {"not first line", "MemFree: 1 kB\nMemTotal: 2048 kB\n", 2},
        {"missing", "MemFree: 1 kB\n", 0},
        {"garbage value", "MemTotal: lots kB\n", 0},
        {"similar key", "MemTotalish: 4096 kB\n", 0},
        {"empty", "", 0},
        {"huge", "MemTotal: 99999999999999 kB\n", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::SystemInfo::MemTotalMegabytes(c.text), c.megabytes);
    }
    // This machine runs Linux, so its own figure must parse.
    EXPECT_GT(engine::SystemInfo::systemMemorySize(), 0);
    EXPECT_FALSE(engine::SystemInfo::deviceModel().empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the text after Linux is left open.
    EXPECT_EQ(engine::SystemInfo::operatingSystem().rfind("Linux", 0), 0u);
}

}  // namespace
