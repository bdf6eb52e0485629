#pragma once
// Engine log: one line per message to stderr and, optionally, appended to a file.
//
// Stderr lines look like `[warning] text`; file lines carry a UTC time stamp:
// `2026-12-23T02:21:47Z [warning] text`. Both outputs drop messages below the minimum level
// (Info by default). Sinks receive every message whatever the level, so tests can capture them.
// Write may be called from any thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning", "error".
std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Appends to this file as well (creating its folders); an empty path means stderr only.
    // When the file cannot be opened, the reason is logged to the remaining outputs.
    static void SetFile(const std::filesystem::path& file);
    static std::filesystem::path File();

    static void SetMinLevel(LogLevel level);
    static LogLevel MinLevel();
    static void SetStderr(bool enabled);

    // Returns an id for RemoveSink. A sink may itself log: its own messages are not sent to sinks again.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // The last messages (at most k_recentCapacity) that passed the minimum level, formatted as on stderr.
    static constexpr std::size_t k_recentCapacity = 64;
    static std::vector<std::string> Recent();
};

}  // namespace engine
