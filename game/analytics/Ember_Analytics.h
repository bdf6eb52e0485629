#pragma once
// The provider that reports to the first analytics service ("Ember"). It becomes ready only once
// the service's dependency check has come back available; until then, and for good after a failed
// check, its events are dropped.

#include "game/analytics/Analytics.h"

#include "engine/services/AnalyticsService.h"

class Ember_Analytics : public Analytics {
public:
    static constexpr const char* k_provider = "Ember";
    static constexpr double k_sessionTimeoutSeconds = 30 * 60;

    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;

    static void Describe(engine::Schema<Ember_Analytics>& s);

    void Initialize() override;
    void SendCustomeEvent(const std::string& eventName) override;
    void SendCustomeEvent(const std::string& eventName, int number) override;
    void SendCustomeEvent(const std::string& eventName, const std::string& dictionaryKey, int number) override;

    void AnalyticsLogin();

private:
    void InitializeEmber();
    void OnDependencies(engine::DependencyStatus status);
};
