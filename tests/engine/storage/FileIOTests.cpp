/*
 * Exercises atomic writing, reading, moving damaged files aside, clearing leftovers and bounded
 * JSON parsing against real files in temporary folders. Write tests look at the folder listing as
 * well as the content, since a save must end as the complete old or the complete new file with no
 * temporary beside it. Failures are provoked by real conditions, such as a folder in the way or a
 * lowered size limit, and the returned message or the log must then name the path. Cleanup relies
 * on temporary names that carry the writer's process id, which tells an ended writer from a
 * running one.
 */
#include "engine/core/FileIO.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

namespace {

using namespace storage_test;
using engine::LogLevel;

TEST(StorageFileIO, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        std::optional<std::string> before;  // nullopt: no file yet
        std::string after;
        fs::path relative;
    };
    const std::string big(3 * 1024 * 1024 + 17, 'x');  // more than one write() may take at once
    // The binary case gives its length of 8 explicitly, because its first byte is a NUL and the
    // string would otherwise be empty. It catches code that treats content as a C string or
    // translates line ends.
    const Case cases[] = {
        {"new file in missing folders", std::nullopt, "{\"a\":1}", "deep/er/save.json"},
        {"shorter content truncates", std::string(4096, 'o'), "tiny", "save.json"},
        {"empty content", "something", "", "save.json"},
        {"binary bytes with NULs", "old", std::string("\0\x01\xff\n\0end", 8), "save.bin"},
        {"large content", "old", big, "save.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir / c.relative;
        // The case without earlier content creates no folders either, so WriteFileAtomic has to
        // make deep/er itself.
        if (c.before) {
            fs::create_directories(target.parent_path());
            Spit(target, *c.before);
        }
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomic(target, c.after, &error)) << error;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both strings, which can be
        // three megabytes long.
        EXPECT_TRUE(Slurp(target) == c.after);

        std::string read;
        ASSERT_TRUE(engine::ReadFile(target, read, &error)) << error;
        EXPECT_TRUE(read == c.after);
        // The listing must hold the target and nothing else, which is how a leftover temporary
        // would show up.
        EXPECT_EQ(Listing(target.parent_path()), std::set<std::string>{target.filename().string()});
    }
}

TEST(StorageFileIO, AtomicWriteKeepsPermissionsOfReplacedFile) {
    TempDir dir;
    // Under mask 022 a newly created file loses group and other write permission, so 0664 would
    // come out as 0644. The mask belongs to the whole process and is put back at the end.
    const mode_t oldMask = ::umask(022);  // would strip the group-writable case if not restored
    for (mode_t mode : {0600u, 0640u, 0664u, 0666u}) {
        SCOPED_TRACE(mode);
        const fs::path target = dir / "kept.json";
        Spit(target, "old");
        // The mode is set with chmod because, unlike file creation, it is not filtered by the
        // mask.
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(engine::WriteFileAtomic(target, "new"));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask 07777 drops the file type bits from st_mode and leaves the permission, set-id
        // and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    ::umask(oldMask);
}

// Makes writes past `bytes` fail with EFBIG (even as root) for the object's lifetime.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Crossing the limit raises SIGXFSZ, which by default ends the process. It is ignored
        // before the limit is lowered, so the write call returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Lowering just the soft limit matters: an unprivileged process may raise it again up to
        // the hard limit, which the destructor depends on.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit goes back up first, so the signal is still
    // ignored for as long as the low limit applies.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(StorageFileIO, FailedWriteKeepsOldFileRemovesTemporaryAndNamesPath) {
    struct Case {
        const char* name;
        // Prepares the folder and returns the path to write.
        std::function<fs::path(const fs::path& root)> prepare;
        // Set for the case that needs the write itself to fail; the other cases fail because of
        // what prepare puts in the way or the path it returns.
        bool limitFileSize = false;
    };
    // The cases fail at different stages: the parent cannot be a folder, the target cannot be
    // replaced, the data cannot be written in full, and the path has no file name. The last one
    // comes from joining an empty component, which leaves a trailing slash after sub.
    const Case cases[] = {
        {"parent is a regular file",
         [](const fs::path& root) {
             Spit(root / "blocker", "not a folder");
             return root / "blocker" / "save.json";
         }},
        {"target is a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "save.json" / "inside");
             return root / "save.json";
         }},
        {"write fails part way",
         [](const fs::path& root) {
             Spit(root / "save.json", "old content that must survive");
             return root / "save.json";
         },
         true},
        {"path names a folder", [](const fs::path& root) { return root / "sub" / ""; }},
    };
    const std::string bytes(64 * 1024, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of reporting are run: with an error string the caller gets the message, and
        // with a null pointer it goes to the log.
        for (bool withMessage : {true, false}) {
            SCOPED_TRACE(withMessage ? "error returned" : "error logged");
            TempDir dir;
            fs::create_directories(dir / "sub");
            const fs::path target = c.prepare(dir.path());
            const std::string oldContent = fs::is_regular_file(target) ? Slurp(target) : "";
            // Both listings are taken after prepare and before the write, so a difference later on
            // can only come from the write. The sub folder is listed too, because a temporary for
            // the path ending in sub/ could land there.
            const auto listingBefore = Listing(dir.path());
            const auto listingSub = Listing(dir / "sub");

            LogCapture log;
            std::string error;
            bool ok;
            {
                // The inner scope ends the limit before the checks run. It applies to the whole
                // process, so a test report written to a file could otherwise be cut off as well.
                std::optional<FileSizeLimit> limit;
                // With 64 KiB to write and a limit of 16 bytes, the data starts to go out and then
                // fails, which leaves a partial temporary to clean up.
                if (c.limitFileSize) limit.emplace(16);
                ok = engine::WriteFileAtomic(target, bytes, withMessage ? &error : nullptr);
            }
            EXPECT_FALSE(ok);
            if (withMessage) {
                EXPECT_NE(error.find(target.string()), std::string::npos) << error;
                // A message handed to the caller must not be logged as well, or the same failure
                // would be reported twice.
                EXPECT_TRUE(log.messages.empty()) << log.All();
            } else {
                EXPECT_TRUE(log.Has(LogLevel::Error, target.string())) << log.All();
            }
            EXPECT_EQ(Listing(dir.path()), listingBefore);
            EXPECT_EQ(Listing(dir / "sub"), listingSub);
            // For the case with an existing save, the old bytes must still be there after the
            // failed write. Targets that are folders or do not exist are covered by the listings.
            if (fs::is_regular_file(target)) {
                EXPECT_EQ(Slurp(target), oldContent);
            }
        }
    }
}

// A folder already holds the target name, so the message must carry the system's own text for
// EISDIR and not just say that the write failed.
TEST(StorageFileIO, AtomicWriteFailureReportsOsError) {
    TempDir dir;
    fs::create_directories(dir / "save.json");
    std::string error;
    ASSERT_FALSE(engine::WriteFileAtomic(dir / "save.json", "x", &error));
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
}

TEST(StorageFileIO, ConcurrentWritersNeverMixContent) {
    TempDir dir;
    const fs::path target = dir / "shared.json";
    constexpr int k_threads = 6;
    constexpr int k_rounds = 20;
    std::vector<std::string> contents;
    // Each writer has its own letter and length, from 50000 times a to 55000 times f. Content
    // mixed from two writers, or a long file with a short one written over its start, therefore
    // equals none of the entries.
    for (int t = 0; t < k_threads; ++t) contents.push_back(std::string(50000 + t * 1000, char('a' + t)));

    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < k_threads; ++t) {
        // The index t is captured by value because the loop goes on changing it while the thread
        // runs. The contents are no longer modified once threads exist, so sharing them by
        // reference needs no lock.
        threads.emplace_back([&, t] {
            for (int r = 0; r < k_rounds; ++r) {
                if (!engine::WriteFileAtomic(target, contents[t])) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Any of the six contents is a valid outcome, since which writer finishes last is not fixed.
    const std::string final = Slurp(target);
    EXPECT_NE(std::find(contents.begin(), contents.end(), final), contents.end()) << "mixed or torn content";
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"shared.json"});
}

TEST(StorageFileIO, ReadFileFailuresNamePathAndClearOutput) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    Spit(dir / "blocker", "x");
    // The paths fail for different reasons: nothing there, a folder, and a regular file used as if
    // it were a folder.
    const fs::path cases[] = {dir / "missing.json", dir / "folder", dir / "blocker" / "child"};
    for (const fs::path& path : cases) {
        SCOPED_TRACE(path.string());
        // Starting with old text shows that a failed read clears the output, so a caller cannot
        // mistake earlier data for the file's content.
        std::string out = "stale", error;
        EXPECT_FALSE(engine::ReadFile(path, out, &error));
        EXPECT_TRUE(out.empty());
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
}

// Formats a time as MoveAside does in its names, in UTC, for example 20240101-000000. With local
// time the decoys would miss the names they are meant to occupy.
std::string DamagedStamp(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

TEST(StorageFileIO, MoveAsideNeverOverwritesAndKeepsEachFile) {
    TempDir dir;
    LogCapture log;
    const fs::path target = dir / "slot1.json";
    // Decoys where the next names would go, for this second and the following ones.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> decoys;
    // Decoys cover the current second and the two after it, so the test still meets a collision if
    // the clock ticks over before the first move.
    for (int s = 0; s < 3; ++s) {
        decoys.push_back(target.string() + ".damaged-" + DamagedStamp(now + s));
        Spit(decoys.back(), "decoy " + std::to_string(s));
    }

    // The base is 34 characters long: 10 for slot1.json, 9 for .damaged- and 15 for the stamp.
    // What follows is either nothing or a dash with at least one digit, the form used when the
    // plain name is taken.
    const auto wellNamed = [](const std::string& name) {
        const std::string_view base = std::string_view(name).substr(0, 34);
        const std::string_view suffix = std::string_view(name).substr(base.size());
        return FitsPattern(base, "slot1.json.damaged-########-######") &&
               (suffix.empty() || (suffix.size() >= 2 && suffix[0] == '-' &&
                                   suffix.find_first_not_of("0123456789", 1) == std::string_view::npos));
    };
    std::set<fs::path> moved;
    // Rounds within the same second get the same stamp, so they must avoid each other's names as
    // well as the decoys.
    for (int round = 0; round < 3; ++round) {
        const std::string content = "damaged round " + std::to_string(round);
        Spit(target, content);
        const fs::path aside = engine::MoveAside(target, "unit test");
        ASSERT_FALSE(aside.empty()) << log.All();
        EXPECT_TRUE(wellNamed(aside.filename().string())) << aside;
        EXPECT_EQ(aside.parent_path(), dir.path());
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(Slurp(aside), content);
        // The insert reports false for a path already in the set, which would mean that an earlier
        // damaged file had been overwritten.
        EXPECT_TRUE(moved.insert(aside).second) << "reused " << aside;
        EXPECT_TRUE(log.Has(LogLevel::Warning, "unit test"));
    }
    for (std::size_t s = 0; s < decoys.size(); ++s) EXPECT_EQ(Slurp(decoys[s]), "decoy " + std::to_string(s));
}

// An empty path is the sign of failure, and no file may be created under the new name when there
// was nothing to move.
TEST(StorageFileIO, MoveAsideOfMissingFileFails) {
    TempDir dir;
    LogCapture log;
    EXPECT_TRUE(engine::MoveAside(dir / "missing.json", "unit test").empty());
    EXPECT_TRUE(log.Has(LogLevel::Error, (dir / "missing.json").string())) << log.All();
    EXPECT_TRUE(Listing(dir.path()).empty());
}

}  // namespace

namespace {

// The id of a process that has ended: what a save killed mid-write leaves in its temporaries' names.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips exit handlers and does not flush output buffers
    // copied from the parent. A normal exit could print pending test output twice.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The id is returned after waitpid has collected the child. Before that the ended child would
    // remain as a zombie, and its id would still look like an existing process.
    return child;
}

TEST(StorageFileIO, StaleTemporariesOfEndedWritersAreRemovedAndNothingElse) {
    TempDir dir;
    const fs::path target = dir / "save_0.data";
    const std::string dead = std::to_string(EndedProcess()), alive = std::to_string(::getpid());
    Spit(target, "the slot");
    // A temporary is named with a dot, the target's name, .tmp-, the writer's process id, a dash
    // and a counter. These two match that form completely and belong to the ended process, so they
    // are the ones to go.
    const std::vector<std::string> stale = {".save_0.data.tmp-" + dead + "-0", ".save_0.data.tmp-" + dead + "-17"};
    const std::vector<std::string> kept = {
        ".save_0.data.tmp-" + alive + "-3",      // a writer still running
        ".save_1.data.tmp-" + dead + "-0",       // another file's
        "save_0.data.tmp-" + dead + "-0",        // not hidden: not ours
        ".save_0.data.tmp-" + dead + "-0.bak",   // more after the counter
        ".save_0.data.tmp-" + dead + "-",        // no counter
        ".save_0.data.tmp-" + dead,              // no counter at all
        ".save_0.data.tmp--4-0",                 // no process id
        ".save_0.data.tmp-x" + dead + "-0",      // not a number
        ".save_0.data.tmp-0-0",                  // process 0
        "save_0.data.damaged-20240101-000000",   // kept aside on purpose
        "notes.txt",
    };
    for (const auto& name : stale) Spit(dir / name, "half a save");
    for (const auto& name : kept) Spit(dir / name, "keep me");
    // Shaped like ours but a folder, and a link: neither is a file the writer made.
    fs::create_directory(dir / (".save_0.data.tmp-" + dead + "-5"));
    fs::create_symlink(dir / "notes.txt", dir / (".save_0.data.tmp-" + dead + "-6"));

    LogCapture log;
    // The two stale files make the count; the folder and the link have matching names but must be
    // neither removed nor counted.
    EXPECT_EQ(engine::RemoveStaleTemporaries(target), 2);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({"save_0.data", ".save_0.data.tmp-" + dead + "-5", ".save_0.data.tmp-" + dead + "-6"});
    EXPECT_EQ(Listing(dir.path()), expected);
    // Listing shows that the link is still there, and this shows that nothing was done to the file
    // it points to.
    EXPECT_EQ(Slurp(dir / "notes.txt"), "keep me");
    EXPECT_TRUE(log.Has(LogLevel::Info, stale[0])) << log.All();
    EXPECT_EQ(engine::RemoveStaleTemporaries(dir / "missing" / "save_0.data"), 0) << "a missing folder holds none";
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so a plain
// open and read would hang on either. Both must be refused as not regular.
TEST(StorageBoundedRead, RefusesWhatIsNotARegularFileOrTooLargeWithoutBlocking) {
    TempDir dir;
    Spit(dir / "small.json", "12345");
    Spit(dir / "big.json", std::string(100, 'x'));
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path path;
        std::size_t limit;
        engine::ReadFailure failure;
        const char* message;
    };
    // The limit is inclusive: 5 bytes pass with a limit of 5, while 100 bytes fail with 99. The
    // /proc file reports a size of 0 although it has content, so the limit must also be applied to
    // the bytes actually read. A path below a regular file counts as missing, the same as an
    // absent file.
    const Case cases[] = {
        {"small file", dir / "small.json", 5, engine::ReadFailure::None, ""},
        {"larger than the limit", dir / "big.json", 99, engine::ReadFailure::TooLarge, "larger than 99 bytes"},
        {"missing", dir / "none.json", 10, engine::ReadFailure::Missing, "No such file"},
        {"below a file", dir / "small.json" / "x", 10, engine::ReadFailure::Missing, ""},
        {"folder", dir.path(), 10, engine::ReadFailure::NotRegular, "not a regular file"},
        {"FIFO without a writer", dir / "pipe.json", 10, engine::ReadFailure::NotRegular, "not a regular file"},
        {"endless device", "/dev/zero", 10, engine::ReadFailure::NotRegular, "not a regular file"},
        {"file that reports no size", "/proc/self/status", 10, engine::ReadFailure::TooLarge, "larger than 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = "stale", error;
        // Content is the expected result of no case here, so a call that forgot to set the failure
        // would be noticed, on success too.
        engine::ReadFailure failure = engine::ReadFailure::Content;
        const bool ok = engine::ReadFile(c.path, out, &error, c.limit, &failure);
        EXPECT_EQ(ok, c.failure == engine::ReadFailure::None);
        EXPECT_EQ(failure, c.failure);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        if (!ok) {
            EXPECT_TRUE(out.empty());
            EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        }
    }
}

TEST(StorageBoundedRead, JsonIsRefusedPastItsDepthOrRangeWithAReason) {
    // Builds balanced empty arrays, so nested(2) gives [[]] and the depth equals the argument.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Depth 128 passes and 129 fails. In the second entry the object adds a level of its own,
    // hence one less for the array, and the brackets inside the string must not be counted. The
    // number 1e400 is well formed but beyond the range of a double, and a lone 0xff byte is not
    // valid UTF-8.
    const std::pair<std::string, const char*> cases[] = {
        {nested(engine::k_maxJsonDepth), nullptr},
        {"{\"a\": \"[[[[[[ in a string ]\", \"b\": " + nested(engine::k_maxJsonDepth - 1) + "}", nullptr},
        {nested(engine::k_maxJsonDepth + 1), "nested more than 128 levels deep"},
        {nested(100000), "nested more than 128 levels deep"},
        {"[1e400]", "number overflow"},
        {"{\"a\": 1,}", "syntax error"},
        {"\"\xff\"", "invalid"},
        {"", "unexpected end of input"},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        nlohmann::json out;
        std::string error;
        EXPECT_EQ(engine::ParseJson(text, out, error), problem == nullptr) << error;
        if (problem) {
            EXPECT_NE(error.find(problem), std::string::npos) << error;
            // The message must start with this prefix, so a caller can show it without adding its
            // own explanation.
            EXPECT_EQ(error.rfind("not valid JSON: ", 0), 0u) << error;
        }
    }
}

}  // namespace
