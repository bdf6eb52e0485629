#pragma once
// The local stand-ins of the platform services the game talks to: the mobile ad network, the
// second video-ad network, the consent service, the analytics services with their event log, and
// the collector client. They behave as such services do on a phone: every answer comes later, some
// slowly, some not at all, as the configuration (ServiceConfig) says, and every callback arrives on
// the main thread, delivered by the runtime once per frame after the timed sequences.
//
// The service clock is the engine's unscaled real time: answers keep coming while the game is paused,
// and headless runs, whose real time advances by the fixed frame time, play the same way every time.
// Chance (fill, failures, latencies) comes from one generator seeded by the game's --seed, else by the
// configuration's seed, else 0.
//
// Made on first use by Get() and owned by the current runtime, like the input system.

#include "engine/core/Runtime.h"
#include "engine/math/Random.h"
#include "engine/services/AdScreen.h"
#include "engine/services/CallbackQueue.h"
#include "engine/services/ServiceConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class PulsarAds;
class NimboAds;
class ConsentService;
class AnalyticsService;
class EventLog;
class CollectorClient;

class ServiceHub final : public Subsystem {
    struct Token {};

public:
    // The current runtime's services; on first use the configuration is read from the data folder
    // or the shipped settings (problems are logged) and the hub is adopted by the runtime.
    static ServiceHub& Get();
    static ServiceHub* TryGet();
    // Makes the current runtime's services with this configuration (tests, tools). Replaces nothing:
    // when a hub exists already it is returned as it is.
    static ServiceHub& Install(ServiceConfig config);
    // The game's --seed, for hubs made from now on.
    static void SetSeedOverride(std::optional<uint64_t> seed);

    ServiceHub(Token, ServiceConfig config, std::string source);
    ~ServiceHub() override;

    const ServiceConfig& config() const { return m_config; }
    const std::string& configSource() const { return m_source; }
    uint64_t seed() const { return m_seed; }

    // The service clock, in seconds.
    double now() const;
    // Delivers `callback` on the main thread `delay` service seconds from now; dropped when `owner`
    // (if given) is destroyed first.
    void After(double delay, CallbackQueue::Callback callback, LifeHandle owner = {});
    CallbackQueue& queue() { return m_queue; }

    double Draw(const Latency& latency);
    // True with probability p (one draw either way, so the sequence does not depend on p).
    bool Chance(double p);
    Random& random() { return m_random; }

    // Reachability as the configuration sets it (or the device reports it).
    bool online() const;

    AdScreen& screen() { return m_screen; }
    PulsarAds& pulsar() { return *m_pulsar; }
    NimboAds& nimbo() { return *m_nimbo; }
    ConsentService& consent() { return *m_consent; }
    // One service per provider name, made on first use.
    AnalyticsService& analytics(std::string_view provider);
    EventLog& eventLog() { return *m_eventLog; }
    CollectorClient& collector() { return *m_collector; }

    void AfterSequences() override;

private:
    ServiceConfig m_config;
    std::string m_source;
    uint64_t m_seed = 0;
    Random m_random;
    CallbackQueue m_queue;
    AdScreen m_screen;
    std::unique_ptr<PulsarAds> m_pulsar;
    std::unique_ptr<NimboAds> m_nimbo;
    std::unique_ptr<ConsentService> m_consent;
    std::map<std::string, std::unique_ptr<AnalyticsService>, std::less<>> m_analytics;
    std::unique_ptr<EventLog> m_eventLog;
    std::unique_ptr<CollectorClient> m_collector;
};

}  // namespace engine
