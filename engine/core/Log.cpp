/*
 * Sends each log message to stderr, an optional file, a short in-memory history and any registered
 * sinks. All settings and outputs sit in one process-wide LogState, and the public functions take
 * its mutex before touching it. Write does the line output under that lock, then calls a copy of
 * the sink list after letting go of it. The mutex is not recursive, so nothing here may log while
 * holding it.
 */
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// The mutex guards every other field. `filePath` is set only while `file` is open, so File()
// returns an empty path after a failed SetFile.
struct LogState {
    std::mutex mutex;
    LogLevel minLevel = LogLevel::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSinkId = 1;
    std::deque<std::string> recent;
};

LogState& State() {
    // Never destroyed: objects with static storage may still log while the program exits.
    static LogState* state = new LogState();
    return *state;
}

// Set while this thread runs sinks, so a sink that logs cannot recurse into itself.
thread_local bool t_inSinks = false;

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

std::string Prefixed(LogLevel level, std::string_view message) {
    std::string line;
    // 12 covers the longest prefix, "[warning] ", which takes 10 characters.
    line.reserve(message.size() + 12);
    line += '[';
    line += LogLevelName(level);
    line += "] ";
    line += message;
    return line;
}

// Flushing after each line hands it to the system at once, so a later crash of the process does
// not lose it.
void WriteLine(std::FILE* out, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level >= s.minLevel) {
            std::string line = Prefixed(level, message);
            if (s.toStderr) WriteLine(stderr, line);
            if (s.file) WriteLine(s.file, TimeStamp() + ' ' + line);
            // `line` is moved from here, so this has to follow both writes.
            s.recent.push_back(std::move(line));
            if (s.recent.size() > k_recentCapacity) s.recent.pop_front();
        }
        // Sinks run outside the lock so that they may log or add and remove sinks themselves.
        if (!t_inSinks && !s.sinks.empty()) sinks = s.sinks;
    }
    // Empty when no sink is registered or when this thread is already inside one.
    if (sinks.empty()) return;
    // A destructor clears the flag so that it is also reset when a sink throws; otherwise this
    // thread would never reach the sinks again.
    struct InSinks {
        InSinks() { t_inSinks = true; }
        ~InSinks() { t_inSinks = false; }
    } inSinks;
    for (auto& [id, sink] : sinks) {
        // Calling an empty std::function would throw, so such entries are skipped.
        if (sink) sink(level, message);
    }
}

void Log::SetFile(const std::filesystem::path& file) {
    LogState& s = State();
    std::string failure;
    {
        std::lock_guard lock(s.mutex);
        // The old file is closed first, so if the new one cannot be opened, no log file remains in
        // use.
        if (s.file) {
            std::fclose(s.file);
            s.file = nullptr;
        }
        s.filePath.clear();
        if (file.empty()) return;

        std::error_code ec;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            failure = "cannot create the folder of log file '" + file.string() + "': " + ec.message();
        } else if (std::FILE* f = std::fopen(file.c_str(), "ae")) {
            s.file = f;
            s.filePath = file;
        } else {
            // Saved before the string building below, which may change errno.
            int err = errno;
            failure = "cannot open log file '" + file.string() + "': " + std::generic_category().message(err);
        }
    }
    // Logged only now, with the lock released: Error leads to Write, which locks the same mutex.
    if (!failure.empty()) Error(failure);
}

std::filesystem::path Log::File() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.filePath;
}

void Log::SetMinLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.minLevel = level;
}

LogLevel Log::MinLevel() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.minLevel;
}

void Log::SetStderr(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

// An unknown id removes nothing. A Write on another thread that has already copied the list may
// still call the sink after this returns, so what the sink uses must outlive that call.
void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

std::vector<std::string> Log::Recent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Copied under the lock, oldest message first.
    return {s.recent.begin(), s.recent.end()};
}

}  // namespace engine
