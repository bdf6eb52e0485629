/*
 * Holds the start-up state of the mobile ad network and decides whether a load may begin.
 * Initialize sets the state when its delayed answer runs, and RefuseLoad consults it together with
 * the connection.
 */
#include "engine/services/PulsarAds.h"

#include "engine/services/ServiceHub.h"

namespace engine {

void PulsarAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    const PulsarConfig& c = m_hub.config().pulsar;
    const double delay = m_hub.Draw(c.initLatency);
    // Only a successful start takes this shortcut; after a failed one, Initialize runs the whole
    // start-up again.
    if (m_initialized) {
        m_hub.After(0, [onComplete] { if (onComplete) onComplete({true, "ready"}); });
        return;
    }
    const bool fails = c.initFails;
    m_initializing = true;
    m_hub.After(delay, [this, fails, onComplete] {
        m_initializing = false;
        m_initialized = !fails;
        // Start-up always completes; a failed one leaves every load refused.
        if (onComplete) onComplete({!fails, fails ? "adapter failed to start" : "ready"});
    });
}

const std::string& PulsarAds::TestBannerId() const { return m_hub.config().pulsar.testBannerId; }
const std::string& PulsarAds::TestInterstitialId() const { return m_hub.config().pulsar.testInterstitialId; }
const std::string& PulsarAds::TestRewardedId() const { return m_hub.config().pulsar.testRewardedId; }

// A test id missing from the settings is an empty string, so without the first condition an empty
// ad unit id would count as a test unit.
bool PulsarAds::IsTestAdUnit(const std::string& adUnitId) const {
    return !adUnitId.empty() &&
           (adUnitId == TestBannerId() || adUnitId == TestInterstitialId() || adUnitId == TestRewardedId());
}

// Checks run from the caller's mistake to the passing condition, so an empty id is reported even
// before start-up. When the result is null, code is left unwritten.
const char* PulsarAds::RefuseLoad(const std::string& adUnitId, int& code) const {
    if (adUnitId.empty()) {
        code = AdErrorCode::k_invalidRequest;
        return "Invalid request: empty ad unit id";
    }
    if (!m_initialized) {
        code = AdErrorCode::k_notInitialized;
        return "Mobile ads not initialized";
    }
    if (!m_hub.online()) {
        code = AdErrorCode::k_network;
        return "Network error";
    }
    return nullptr;
}

}  // namespace engine
