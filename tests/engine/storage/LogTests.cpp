/*
 * Checks where a log message ends up: standard error, a file, the list of recent lines and
 * registered sinks. The minimum level filters the first three, while sinks receive messages of
 * every level. Log keeps its settings in static state, so the fixture resets them after each test
 * and also provides a temporary folder and a line splitter. File content is compared after closing
 * the file or between runs of messages, with the time stamp checked by shape because its value
 * changes.
 */
#include "engine/core/Log.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace storage_test;
using engine::Log;
using engine::LogLevel;

// Restores the log's global settings whatever the test changed.
class StorageLog : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early. The file is closed here while dir still
    // exists, since members are destroyed after TearDown.
    void TearDown() override {
        Log::SetFile({});
        Log::SetMinLevel(LogLevel::Info);
        Log::SetStderr(true);
    }

    // Splits at newlines without adding an empty entry for the final one, so "a\nb\n" gives two
    // lines. Blank lines in between are kept, and a last line without a newline still counts.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            auto newline = text.find('\n', at);
            if (newline == std::string::npos) newline = text.size();
            lines.push_back(text.substr(at, newline - at));
            at = newline + 1;
        }
        return lines;
    }

    TempDir dir;
};

TEST_F(StorageLog, OutputsKeepMinimumLevelWhileSinksGetEverything) {
    // Neither folder exists yet, so SetFile has to create both before it can open the file.
    const fs::path file = dir / "logs" / "nested" / "game.log";
    LogCapture capture;
    Log::SetFile(file);
    ASSERT_EQ(Log::File(), file);
    Log::SetStderr(true);

    const std::pair<LogLevel, std::vector<std::string>> cases[] = {
        {LogLevel::Debug, {"[debug] d", "[info] i", "[warning] w", "[error] e"}},
        {LogLevel::Info, {"[info] i", "[warning] w", "[error] e"}},
        {LogLevel::Warning, {"[warning] w", "[error] e"}},
        {LogLevel::Error, {"[error] e"}},
    };
    constexpr std::string_view k_stamp = "####-##-##T##:##:##Z ";
    for (const auto& [level, expected] : cases) {
        SCOPED_TRACE(std::string(engine::LogLevelName(level)));
        // The log still has the file open while it is emptied. This works because the log appends;
        // a writer that kept its old offset would leave a run of NUL bytes at the start.
        fs::resize_file(file, 0);
        capture.messages.clear();
        Log::SetMinLevel(level);

        ::testing::internal::CaptureStderr();
        Log::Debug("d");
        Log::Info("i");
        Log::Warning("w");
        Log::Error("e");
        const std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(Lines(err), expected);
        std::vector<std::string> fromFile;
        for (const std::string& line : Lines(Slurp(file))) {
            ASSERT_TRUE(FitsPattern(line.substr(0, k_stamp.size()), k_stamp)) << line;
            fromFile.push_back(line.substr(k_stamp.size()));
        }
        EXPECT_EQ(fromFile, expected);
        // The sink sees all four messages at each minimum level, even when just the error reaches
        // the file.
        EXPECT_EQ(capture.messages.size(), 4u);
        const auto recent = Log::Recent();
        ASSERT_GE(recent.size(), expected.size());
        // Recent also holds lines from earlier rounds, so only its tail is compared. Its lines
        // carry the level but no time stamp.
        EXPECT_EQ(std::vector<std::string>(recent.end() - std::ptrdiff_t(expected.size()), recent.end()),
                  expected);
    }
}

TEST_F(StorageLog, FileIsAppendedNotReplaced) {
    const fs::path file = dir / "game.log";
    Spit(file, "earlier run\n");
    Log::SetStderr(false);
    Log::SetFile(file);
    Log::Info("this run");
    // An empty path closes the file, so the next message must not appear in it and the count stays
    // at two lines.
    Log::SetFile({});
    Log::Info("after the file was closed");
    const auto lines = Lines(Slurp(file));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_TRUE(lines[1].ends_with(" [info] this run")) << lines[1];
}

TEST_F(StorageLog, UnopenableFileIsReported) {
    Spit(dir / "blocker", "x");
    LogCapture capture;
    // The parent is a regular file, so the log cannot be opened. File must then be empty instead
    // of naming a path that is not in use, and the error must still reach the sink.
    Log::SetFile(dir / "blocker" / "game.log");
    EXPECT_TRUE(Log::File().empty());
    EXPECT_TRUE(capture.Has(LogLevel::Error, (dir / "blocker" / "game.log").string())) << capture.All();
}

TEST_F(StorageLog, SinksCanBeRemovedAndMayLogThemselves) {
    Log::SetStderr(false);
    std::vector<std::string> first, second;
    // The sink copies the text because a string_view does not own its characters. Logging from
    // inside a sink must neither deadlock nor recurse, and the echo reaches neither sink, which is
    // why second holds just one and two.
    int firstId = Log::AddSink([&](LogLevel, std::string_view text) {
        first.emplace_back(text);
        Log::Info("echo from a sink");  // must not come back to the sinks
    });
    int secondId = Log::AddSink([&](LogLevel, std::string_view text) { second.emplace_back(text); });
    Log::Info("one");
    Log::RemoveSink(firstId);
    Log::Info("two");
    // Both sinks refer to local vectors, so they have to be removed before the test returns.
    Log::RemoveSink(secondId);
    Log::Info("three");
    EXPECT_EQ(first, std::vector<std::string>{"one"});
    EXPECT_EQ(second, (std::vector<std::string>{"one", "two"}));
}

TEST_F(StorageLog, ConcurrentWritersKeepLinesWhole) {
    const fs::path file = dir / "game.log";
    Log::SetStderr(false);
    Log::SetFile(file);
    constexpr int k_threads = 8;
    constexpr int k_lines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([t] {
            // The letter depends on the thread number, so thread 3 writes 100 times d and a line
            // pieced together from two threads can be recognised.
            const std::string text = "thread " + std::to_string(t) + " " + std::string(100, char('a' + t));
            for (int i = 0; i < k_lines; ++i) Log::Warning(text);
        });
    }
    for (auto& thread : threads) thread.join();
    // Closing the file before reading makes sure that the lines have left the log's buffers.
    Log::SetFile({});

    const auto lines = Lines(Slurp(file));
    // 8 threads with 200 lines each must give exactly 1600, so a lost or split line shows up in
    // the count.
    EXPECT_EQ(lines.size(), std::size_t(k_threads * k_lines));
    constexpr std::string_view k_head = "####-##-##T##:##:##Z [warning] thread # ";
    for (const std::string& line : lines) {
        ASSERT_TRUE(FitsPattern(line.substr(0, k_head.size()), k_head)) << line;
        // The digit is the second to last character of the head, just before the space. One
        // character is enough because the thread numbers run from 0 to 7.
        const int t = line[k_head.size() - 2] - '0';
        EXPECT_EQ(line.substr(k_head.size()), std::string(100, char('a' + t))) << line;
    }
}

}  // namespace
