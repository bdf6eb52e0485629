/*
 * Builds the service hub of the current runtime on demand and drives its delayed work once per
 * frame. Get and Install hand a new hub to the runtime, while the constructor publishes it in
 * g_hub, the pointer both then return. Services post their answers through After, and
 * AfterSequences delivers those that are due. Draw, Chance and the services share one seeded
 * generator, so the order of draws decides the results.
 */
#include "engine/services/ServiceHub.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/AnalyticsService.h"
#include "engine/services/CollectorClient.h"
#include "engine/services/ConsentService.h"
#include "engine/services/EventLog.h"
#include "engine/services/NimboAds.h"
#include "engine/services/PulsarAds.h"

namespace engine {

namespace {
// One runtime at a time, and the runtime owns the hub: it clears this when it goes.
ServiceHub* g_hub = nullptr;
std::optional<uint64_t> g_seedOverride;
}  // namespace

ServiceHub& ServiceHub::Get() {
    if (g_hub) return *g_hub;
    std::vector<AssetError> errors;
    std::string source;
    Runtime& rt = Runtime::Current();
    ServiceConfig config = LoadServiceConfigFor(Application::persistentDataPath(), rt.assetRoot(), errors, &source);
    for (const AssetError& e : errors) Log::Error(e.ToString());
    // The runtime takes ownership here; g_hub was already set by the constructor, which makes the
    // dereference below valid.
    rt.AdoptSubsystem(std::make_unique<ServiceHub>(Token{}, std::move(config), std::move(source)));
    return *g_hub;
}

ServiceHub* ServiceHub::TryGet() { return g_hub; }

ServiceHub& ServiceHub::Install(ServiceConfig config) {
    if (g_hub) return *g_hub;
    Runtime::Current().AdoptSubsystem(std::make_unique<ServiceHub>(Token{}, std::move(config), "installed"));
    return *g_hub;
}

void ServiceHub::SetSeedOverride(std::optional<uint64_t> seed) { g_seedOverride = seed; }

ServiceHub::ServiceHub(Token, ServiceConfig config, std::string source)
    : m_config(std::move(config)), m_source(std::move(source)) {
    // An override wins even when it is 0, since the test is for presence and not for value:
    // override 0 with a configured 7 gives 0.
    m_seed = g_seedOverride ? *g_seedOverride : m_config.seed.value_or(0);
    m_random.Seed(m_seed);
    // Published before the services are built, so a Get() during their construction finds this hub
    // instead of making another.
    g_hub = this;
    m_pulsar = std::make_unique<PulsarAds>(*this);
    m_nimbo = std::make_unique<NimboAds>(*this);
    m_consent = std::make_unique<ConsentService>(*this);
    m_eventLog = std::make_unique<EventLog>();
    m_collector = std::make_unique<CollectorClient>(*this, m_config.analytics.collector, Application::persistentDataPath());
    Log::Info("ad, consent and analytics stand-ins from " + m_source + ", seed " + std::to_string(m_seed));
}

ServiceHub::~ServiceHub() {
    // Pending callbacks go first, while the services they may refer to still exist; the other
    // members are destroyed only after this body.
    m_queue.Clear();
    m_screen.Clear();
    m_collector.reset();  // joins its worker
    // Clears the pointer only if it is still this hub's own.
    if (g_hub == this) g_hub = nullptr;
}

double ServiceHub::now() const { return Time::realtimeAsDouble(); }

void ServiceHub::After(double delay, CallbackQueue::Callback callback, LifeHandle owner) {
    m_queue.PostAfter(now(), delay, std::move(callback), std::move(owner));
}

double ServiceHub::Draw(const Latency& latency) {
    // Drawn even when min equals max, so a fixed latency still uses up one number. With min 0.2,
    // max 1.0 and u 0.25 the result is 0.4.
    const float u = m_random.value();
    return latency.min + (latency.max - latency.min) * static_cast<double>(u);
}

bool ServiceHub::Chance(double p) {
    const float u = m_random.value();
    if (p >= 1) return true;
    if (p <= 0) return false;
    return static_cast<double>(u) < p;
}

bool ServiceHub::online() const {
    switch (m_config.reachability) {
        case ReachabilityMode::Online: return true;
        case ReachabilityMode::Offline: return false;
        case ReachabilityMode::Device: break;
    }
    return Application::internetReachability() != NetworkReachability::NotReachable;
}

AnalyticsService& ServiceHub::analytics(std::string_view provider) {
    // The map's transparent comparison looks up the view directly, and a string is built only on a
    // miss. Services are held by pointer, so returned references stay valid as more are added.
    auto it = m_analytics.find(provider);
    if (it == m_analytics.end())
        it = m_analytics.emplace(std::string(provider), std::make_unique<AnalyticsService>(*this, std::string(provider))).first;
    return *it->second;
}

void ServiceHub::AfterSequences() {
    // One clock reading serves all three steps, so they agree on what is due in this frame.
    const double t = now();
    m_screen.Tick(t, m_config.simulatedUser);
    m_queue.Pump(t);
    m_collector->Tick(t);
}

}  // namespace engine
