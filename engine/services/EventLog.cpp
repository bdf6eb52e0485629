/*
 * Turns analytics events into single lines of JSON, appends them to the log and parses such lines
 * back into events. Append first rotates a full log, then opens, writes and closes the file for
 * each event, so the only state it carries from call to call is whether a failure has been
 * reported.
 */
#include "engine/services/EventLog.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/services/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::filesystem::path EventLog::file() const {
    return (m_folder.empty() ? Application::persistentDataPath() : m_folder) / k_fileName;
}

nlohmann::ordered_json EventLog::ToJson(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;
    j["time"] = e.time;
    j["provider"] = e.provider;
    j["name"] = e.name;
    // Starts as an object so that an event without parameters gives {} and not null. A repeated
    // name keeps the last value.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : e.parameters) {
        if (const auto* s = std::get_if<std::string>(&p.value)) params[p.name] = *s;
        else params[p.name] = std::get<int64_t>(p.value);
    }
    j["parameters"] = std::move(params);
    j["session"] = e.session;
    return j;
}

std::string EventLog::ToLine(const AnalyticsEvent& e) {
    // Indent -1 puts everything on one line, and line breaks inside strings are escaped. Invalid
    // UTF-8 is replaced, where the default handler would throw.
    return ToJson(e).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool EventLog::FromLine(const std::string& line, AnalyticsEvent& out) {
    nlohmann::json j;
    std::string error;
    if (!ParseJsonBounded(line, JsonBounds{64 * 1024, 4}, j, error) || !j.is_object()) return false;
    auto text = [&j](const char* key, std::string& into) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        into = it->get<std::string>();
        return true;
    };
    out = AnalyticsEvent{};
    // Only the name is required; a missing or non-string time, provider or session stays empty.
    if (!text("name", out.name)) return false;
    text("time", out.time);
    text("provider", out.provider);
    text("session", out.session);
    if (auto it = j.find("parameters"); it != j.end() && it->is_object()) {
        // nlohmann::json sorts its keys, so parameters written as b, a come back as a, b. Values
        // other than strings and integers are dropped.
        for (auto p = it->begin(); p != it->end(); ++p) {
            if (p->is_string()) out.parameters.push_back({p.key(), p->get<std::string>()});
            else if (p->is_number_integer()) out.parameters.push_back({p.key(), p->get<int64_t>()});
        }
    }
    return true;
}

bool EventLog::Append(const AnalyticsEvent& event) {
    const std::filesystem::path path = file();
    std::error_code ec;
    // On an error such as a missing file, file_size returns the largest value, which passes the
    // size test; !ec then prevents the rotation. The limit is 33554432 bytes, tested before the
    // append, so the last line may cross it.
    if (std::filesystem::file_size(path, ec) >= k_rotateBytes && !ec) {
        std::filesystem::path old = path;
        old += ".1";
        std::filesystem::rename(path, old, ec);
        if (ec) Log::Warning("cannot rotate " + path.string() + ": " + ec.message());
    }
    std::string line = ToLine(event);
    line += '\n';
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool ok = fd >= 0;
    int err = errno;
    if (ok) {
        // One write per line: concurrent appenders never interleave within a line.
        ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        err = errno;
        // close stands first so that the descriptor is released even after a failed write.
        ok = ::close(fd) == 0 && ok;
    }
    // Logs the first failure of a streak: fail, fail, success, fail gives two messages.
    if (!ok && !m_reportedFailure) {
        m_reportedFailure = true;
        Log::Error("cannot append to " + path.string() + ": " + std::strerror(err));
    }
    if (ok) m_reportedFailure = false;
    return ok;
}

}  // namespace engine
