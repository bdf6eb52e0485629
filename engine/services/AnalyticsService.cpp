/*
 * Turns named events into timestamped records tagged with a provider and a session, then hands
 * each to the hub's event log and its collector. The LogEvent overloads all meet in Collect, which
 * checks collection and consent first, then the name, and only then touches the session. The
 * dependency check reads its status from the configuration and answers later through the hub.
 */
#include "engine/services/AnalyticsService.h"

#include "engine/core/Log.h"
#include "engine/services/CollectorClient.h"
#include "engine/services/ConsentService.h"
#include "engine/services/EventLog.h"
#include "engine/services/ServiceHub.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

namespace engine {

namespace {

struct StatusName {
    DependencyStatus status;
    const char* name;
};
constexpr StatusName k_statusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

std::string UtcNowIso() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // The part of the second that to_time_t leaves out: 1234567 ms since the epoch gives 567.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}

// Session ids tell runs apart, so they come from the machine rather than the seeded game chance.
std::string NewSessionId() {
    std::random_device device;
    // Two draws fill the upper and lower 32 bits.
    const uint64_t high = (static_cast<uint64_t>(device()) << 32) ^ device();
    const uint64_t low = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    char text[40];
    // The multiplication spreads the clock's fast-changing low bits over the whole word before
    // mixing; the result is 16 hex digits, zero-padded.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(high ^ (low * 0x9E3779B97F4A7C15ull)));
    return text;
}

}  // namespace

const char* ToString(DependencyStatus status) {
    for (const auto& s : k_statusNames)
        if (s.status == status) return s.name;
    return "UnavailableOther";
}

// Matching is exact and case-sensitive, and out is left untouched for an unknown name.
bool ParseDependencyStatus(const std::string& name, DependencyStatus& out) {
    for (const auto& s : k_statusNames)
        if (name == s.name) {
            out = s.status;
            return true;
        }
    return false;
}

AnalyticsService::AnalyticsService(ServiceHub& hub, std::string provider) : m_hub(hub), m_provider(std::move(provider)) {}

void AnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onChecked) {
    const AnalyticsConfig& c = m_hub.config().analytics;
    // This value stands when the name does not parse, so the caller still gets an answer.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    if (!ParseDependencyStatus(c.dependencyStatus, status))
        Log::Warning("analytics stand-in: unknown dependency status \"" + c.dependencyStatus + "\"; reporting UnavailableOther");
    // The callback and status are captured by value, as both locals are gone when the reply comes.
    m_hub.After(m_hub.Draw(c.checkLatency), [onChecked, status] { if (onChecked) onChecked(status); });
}

void AnalyticsService::LogEvent(const std::string& name) { Collect(name, {}); }

void AnalyticsService::LogEvent(const std::string& name, const std::string& parameterName, const std::string& value) {
    Collect(name, {AnalyticsParameter{parameterName, value}});
}

void AnalyticsService::LogEvent(const std::string& name, const std::string& parameterName, int64_t value) {
    Collect(name, {AnalyticsParameter{parameterName, value}});
}

void AnalyticsService::Collect(const std::string& name, std::vector<AnalyticsParameter> parameters) {
    if (!m_enabled || !m_hub.consent().CollectionAllowed()) {
        ++m_dropped;
        Log::Debug("analytics " + m_provider + ": dropped " + name + (m_enabled ? " (no consent)" : " (collection off)"));
        return;
    }
    // The limit counts bytes, so a name with multi-byte UTF-8 characters reaches it sooner.
    if (name.empty() || name.size() > k_maxNameLength) {
        ++m_dropped;
        Log::Warning("analytics " + m_provider + ": an event name is 1 to 100 characters; dropped");
        return;
    }
    const double now = m_hub.now();
    // The time-out runs from the last collected event, not from the session's start. With 1800
    // seconds, events at 0, 1700 and 3400 share a session, and one at 5201 opens another.
    if (m_session.empty() || now - m_lastEventAt > m_sessionTimeout) {
        m_session = NewSessionId();
        ++m_sessionCount;
    }
    // Dropped events have returned above, so they neither open a session nor prolong one.
    m_lastEventAt = now;
    // The record carries wall-clock time, while the session gap is measured on the hub's clock.
    AnalyticsEvent event{UtcNowIso(), m_provider, name, std::move(parameters), m_session};
    m_hub.eventLog().Append(event);
    m_hub.collector().Enqueue(event);
}

}  // namespace engine
