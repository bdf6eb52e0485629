#pragma once
// Shared helpers of the storage tests: a private temporary folder, captured log messages and
// environment variables restored after the test.

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace storage_test {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "stride-storage-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) m_path = made;
        EXPECT_FALSE(m_path.empty()) << "cannot create a temporary folder";
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path operator/(const fs::path& child) const { return m_path / child; }

private:
    fs::path m_path;
};

// Captures every log message for the test's lifetime and keeps stderr quiet meanwhile.
class LogCapture {
public:
    LogCapture() {
        engine::Log::SetStderr(false);
        m_id = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
            messages.emplace_back(level, std::string(text));
        });
    }
    ~LogCapture() {
        engine::Log::RemoveSink(m_id);
        engine::Log::SetStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(engine::LogLevel level, const std::string& part) const {
        for (const auto& [l, text] : messages) {
            if (l == level && text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string All() const {
        std::string out;
        for (const auto& [l, text] : messages)
            out += "[" + std::string(engine::LogLevelName(l)) + "] " + text + "\n";
        return out;
    }

    std::vector<std::pair<engine::LogLevel, std::string>> messages;

private:
    int m_id = 0;
};

// Sets (or, with nullopt, unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
        if (const char* old = std::getenv(m_name.c_str())) m_old = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(m_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }
    std::string m_name;
    std::optional<std::string> m_old;
};

inline std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void Spit(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Names of the entries of a folder, hidden ones included.
inline std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// True when `text` has the shape of `pattern`, where '#' stands for any digit.
inline bool FitsPattern(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool ok = pattern[i] == '#' ? (text[i] >= '0' && text[i] <= '9') : text[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

}  // namespace storage_test
