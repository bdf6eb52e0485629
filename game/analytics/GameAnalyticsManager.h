#pragma once
// Where every part of the game sends its analytics events: each one goes to the first provider,
// then to the second. Made in the first scene and kept across scene loads; a later copy removes
// itself. The providers start a little after the manager (2 s and 2.5 s), and 5.5 s after it
// starts the manager reports the application's version as "V-<version>".

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <string>

namespace engine {
template <class T>
class Schema;
}

class Ember_Analytics;
class NimboAnalytics;

class GameAnalyticsManager : public engine::Component {
public:
    static constexpr float k_firstProviderDelay = 2.f;
    static constexpr float k_secondProviderDelay = 0.5f;
    static constexpr float k_versionEventDelay = 3.f;

    engine::Ref<Ember_Analytics> emberAnalytics;
    engine::Ref<NimboAnalytics> nimboAnalytics;
    // The live manager; empty once it is destroyed. Callers test it before sending.
    static inline engine::Ref<GameAnalyticsManager> Instance;

    static void Describe(engine::Schema<GameAnalyticsManager>& s);

    void SendCustomeEvent(const std::string& eventName);
    void SendCustomeEvent(const std::string& eventName, int number);
    void SendCustomeEvent(const std::string& eventName, const std::string& dictionaryKey, int number);

protected:
    void OnCreate() override;
    void Start() override;

private:
    engine::Sequence Initialize();
    void StartEvent();
};
