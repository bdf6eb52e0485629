#pragma once
// Writes one JSON line per frame about a moving character, for comparing runs:
//   {"frame": 12, "time": 0.2, "position": [0, 1, 2.5], "velocity": [0, 0, 6], "state": "WalkPlayerState", "grounded": true}
// Lines go to `<path>.partial` as they come and the file takes its name on Close, so a finished trace
// is always whole and a crashed run still leaves the lines written before the crash.

#include "engine/math/Vector3.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates missing folders. On failure `error` (or the log) says why and nothing is written.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    bool isOpen() const { return m_file != nullptr; }

    // Allocates nothing; non-finite numbers are written as null.
    void Write(uint64_t frame, double time, const Vector3& position, const Vector3& velocity, std::string_view state,
               bool grounded);

    // Flushes and gives the file its name; true when every line reached the disk.
    bool Close(std::string* error = nullptr);

private:
    std::FILE* m_file = nullptr;
    std::filesystem::path m_path, m_partial;
    bool m_failed = false;
    std::array<char, 1024> m_line{};
};

}  // namespace engine
