#pragma once
// The mobile ad network's entry point: start-up with a completion callback, its published test ad
// units, and the banners and full-screen ads it serves (BannerView, InterstitialAd, RewardedAd).
// Loads before start-up has completed fail with k_notInitialized; offline loads fail with k_network.

#include "engine/services/AdTypes.h"

#include <functional>
#include <string>

namespace engine {

class ServiceHub;

struct InitializationStatus {
    bool ready = false;
    std::string description;
};

class PulsarAds {
public:
    explicit PulsarAds(ServiceHub& hub) : m_hub(hub) {}

    // Completes after the configured latency (once: later calls just call back again).
    void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    bool initialized() const { return m_initialized; }

    const std::string& TestBannerId() const;
    const std::string& TestInterstitialId() const;
    const std::string& TestRewardedId() const;
    bool IsTestAdUnit(const std::string& adUnitId) const;

    // Why a load for this ad unit cannot start now, or null when it can.
    const char* RefuseLoad(const std::string& adUnitId, int& code) const;

private:
    ServiceHub& m_hub;
    bool m_initialized = false;
    bool m_initializing = false;
};

}  // namespace engine
