/*
 * Keeps one manager alive, starts its two providers in a timed sequence and forwards each event to
 * both. Events go straight through without a queue, so one sent before a provider is ready is lost
 * to that provider.
 */
#include "game/analytics/GameAnalyticsManager.h"

#include "game/analytics/Ember_Analytics.h"
#include "game/analytics/NimboAnalytics.h"

#include "engine/assets/Schema.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

void GameAnalyticsManager::Describe(engine::Schema<GameAnalyticsManager>& s) {
    s.Field("emberAnalytics", &GameAnalyticsManager::emberAnalytics);
    s.Field("nimboAnalytics", &GameAnalyticsManager::nimboAnalytics);
    // The cast picks the overload that takes only a name, since the method's name alone is
    // ambiguous.
    s.Operation("SendCustomeEvent", static_cast<void (GameAnalyticsManager::*)(const std::string&)>(
                                        &GameAnalyticsManager::SendCustomeEvent));
}

// The first manager claims Instance; a later one destroys its whole scene object and leaves
// Instance as it was.
void GameAnalyticsManager::OnCreate() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(&sceneObject());
        return;
    }
    Instance.Reset(this);
    engine::DontDestroyOnLoad(sceneObject());
}

void GameAnalyticsManager::Start() { StartSequence(Initialize()); }

// Each wait starts after the one before, so changing a delay also moves every later step. A
// provider that is not set is skipped, but its wait still passes.
engine::Sequence GameAnalyticsManager::Initialize() {
    co_await engine::WaitForSeconds{k_firstProviderDelay};
    if (Ember_Analytics* ember = emberAnalytics.get()) ember->Initialize();
    co_await engine::WaitForSeconds{k_secondProviderDelay};
    if (NimboAnalytics* nimbo = nimboAnalytics.get()) nimbo->Initialize();
    co_await engine::WaitForSeconds{k_versionEventDelay};
    StartEvent();
}

void GameAnalyticsManager::StartEvent() { SendCustomeEvent("V-" + engine::Application::version()); }

// All three overloads skip an empty ref, so either provider can be absent.
void GameAnalyticsManager::SendCustomeEvent(const std::string& eventName) {
    if (Ember_Analytics* ember = emberAnalytics.get()) ember->SendCustomeEvent(eventName);
    if (NimboAnalytics* nimbo = nimboAnalytics.get()) nimbo->SendCustomeEvent(eventName);
}

void GameAnalyticsManager::SendCustomeEvent(const std::string& eventName, int number) {
    if (Ember_Analytics* ember = emberAnalytics.get()) ember->SendCustomeEvent(eventName, number);
    if (NimboAnalytics* nimbo = nimboAnalytics.get()) nimbo->SendCustomeEvent(eventName, number);
}

void GameAnalyticsManager::SendCustomeEvent(const std::string& eventName, const std::string& dictionaryKey, int number) {
    if (Ember_Analytics* ember = emberAnalytics.get()) ember->SendCustomeEvent(eventName, dictionaryKey, number);
    if (NimboAnalytics* nimbo = nimboAnalytics.get()) nimbo->SendCustomeEvent(eventName, dictionaryKey, number);
}
