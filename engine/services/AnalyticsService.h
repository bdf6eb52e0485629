#pragma once
// An analytics service: an asynchronous dependency check with a status, collection on or off, a
// session time-out, a predefined login event, and events with no parameter, one string parameter
// or one integer parameter. Each collected event becomes one line of the event log (and, with a
// collector configured, goes out in a batch). Nothing is collected while collection is off, nor
// before the user's consent where consent is required: such events are dropped, not kept.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class ServiceHub;

// Available is the value 0.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);
// By name ("Available", "UnavailableMissing", …); false for an unknown name.
bool ParseDependencyStatus(const std::string& name, DependencyStatus& out);

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t> value;
};

struct AnalyticsEvent {
    std::string time;       // UTC, ISO 8601 with milliseconds
    std::string provider;
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    std::string session;
};

class AnalyticsService {
public:
    static constexpr const char* k_eventLogin = "login";
    static constexpr std::size_t k_maxNameLength = 100;

    AnalyticsService(ServiceHub& hub, std::string provider);

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onChecked);
    void SetAnalyticsCollectionEnabled(bool enabled) { m_enabled = enabled; }
    void SetSessionTimeoutDuration(double seconds) { m_sessionTimeout = seconds > 0 ? seconds : m_sessionTimeout; }
    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::string& parameterName, const std::string& value);
    void LogEvent(const std::string& name, const std::string& parameterName, int64_t value);

    const std::string& provider() const { return m_provider; }
    bool collectionEnabled() const { return m_enabled; }
    double sessionTimeout() const { return m_sessionTimeout; }
    const std::string& session() const { return m_session; }
    // Events dropped because collection was off or consent missing (for tests and the log).
    int dropped() const { return m_dropped; }

private:
    void Collect(const std::string& name, std::vector<AnalyticsParameter> parameters);

    ServiceHub& m_hub;
    std::string m_provider;
    bool m_enabled = false;
    double m_sessionTimeout = 1800;
    std::string m_session;
    double m_lastEventAt = 0;
    int m_sessionCount = 0;
    int m_dropped = 0;
};

}  // namespace engine
