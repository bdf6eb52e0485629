#pragma once
// The analytics event log: one JSON object per line in analytics.jsonl of the data folder,
//   {"time":"2026-03-01T10:00:00.123Z","provider":"Ember","name":"V-0.1.0","parameters":{},"session":"…"}
// Lines are appended with one write each, so a crash loses at most the line being written. A log
// past k_rotateBytes is renamed to analytics.jsonl.1 (replacing an older one) and begun anew.

#include "engine/services/AnalyticsService.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

class EventLog {
public:
    static constexpr const char* k_fileName = "analytics.jsonl";
    static constexpr std::size_t k_rotateBytes = 32u << 20;

    // Empty folder: the data folder at the time of each append.
    explicit EventLog(std::filesystem::path folder = {}) : m_folder(std::move(folder)) {}

    bool Append(const AnalyticsEvent& event);
    std::filesystem::path file() const;

    static std::string ToLine(const AnalyticsEvent& event);
    static nlohmann::ordered_json ToJson(const AnalyticsEvent& event);
    // One log line back into an event; false for a line that is not one.
    static bool FromLine(const std::string& line, AnalyticsEvent& out);

private:
    std::filesystem::path m_folder;
    bool m_reportedFailure = false;
};

}  // namespace engine
