/*
 * Passes the game's events to the analytics service named by `k_provider`, behind a readiness
 * gate. Initialize asks for the dependency check, its callback leads to InitializeEmber on
 * success, and only that opens the gate the send methods test.
 */
#include "game/analytics/Ember_Analytics.h"

#include "engine/assets/Schema.h"
#include "engine/core/Log.h"
#include "engine/services/ServiceHub.h"

void Ember_Analytics::Describe(engine::Schema<Ember_Analytics>& s) {
    s.Base<Analytics>();
    s.Operation("AnalyticsLogin", &Ember_Analytics::AnalyticsLogin);
}

void Ember_Analytics::Initialize() {
    engine::Ref<Ember_Analytics> self(this);
    engine::ServiceHub::Get().analytics(k_provider).CheckAndFixDependenciesAsync([self](engine::DependencyStatus status) {
        // The check may come back after this provider has gone with its scene.
        if (Ember_Analytics* provider = self.get()) provider->OnDependencies(status);
    });
}

// The status is kept whatever it is; a failure is logged and leaves IsInitialize false.
void Ember_Analytics::OnDependencies(engine::DependencyStatus status) {
    dependencyStatus = status;
    if (status == engine::DependencyStatus::Available) {
        InitializeEmber();
        return;
    }
    engine::Log::Error(std::string("Could not resolve all Ember dependencies: ") + engine::ToString(status));
}

// Collection and the session timeout, 1800 s, are set before the flag opens the way for events.
void Ember_Analytics::InitializeEmber() {
    engine::AnalyticsService& service = engine::ServiceHub::Get().analytics(k_provider);
    service.SetAnalyticsCollectionEnabled(true);
    service.SetSessionTimeoutDuration(k_sessionTimeoutSeconds);
    IsInitialize = true;
    AnalyticsLogin();
}

// Does not test readiness itself, unlike the sends below.
void Ember_Analytics::AnalyticsLogin() {
    engine::ServiceHub::Get().analytics(k_provider).LogEvent(engine::AnalyticsService::k_eventLogin);
}

void Ember_Analytics::SendCustomeEvent(const std::string& eventName) {
    if (!IsInitializeSucced()) return;
    engine::ServiceHub::Get().analytics(k_provider).LogEvent(eventName);
}

void Ember_Analytics::SendCustomeEvent(const std::string& eventName, int number) {
    if (!IsInitializeSucced()) return;
    // The number travels as text, under the event's own name.
    engine::ServiceHub::Get().analytics(k_provider).LogEvent(eventName, eventName, std::to_string(number));
}

// Here the number stays an integer: "Level", "Score", 3 logs event "Level" with "Score" = 3.
void Ember_Analytics::SendCustomeEvent(const std::string& eventName, const std::string& dictionaryKey, int number) {
    if (!IsInitializeSucced()) return;
    engine::ServiceHub::Get().analytics(k_provider).LogEvent(eventName, dictionaryKey, static_cast<int64_t>(number));
}
