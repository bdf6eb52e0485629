#pragma once
// A banner of the mobile ad network: created at a screen position with a size, loaded with a
// request, shown, hidden and destroyed. As on phones, a banner that loads is on screen until it is
// hidden. With a refresh interval configured, a loaded banner loads a new ad now and then and
// raises OnBannerAdLoaded again. Handlers run on the main thread.

#include "engine/services/AdTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ServiceHub;

class BannerView : public std::enable_shared_from_this<BannerView> {
    struct Token {};

public:
    BannerView(Token, ServiceHub& hub, std::string adUnitId, AdSize size, AdPosition position);
    static std::shared_ptr<BannerView> Create(ServiceHub& hub, std::string adUnitId, AdSize size, AdPosition position);

    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;

    void LoadAd(const AdRequest& request);
    // False when the banner can no longer be shown or hidden (destroyed, or the network is gone).
    bool Show();
    bool Hide();
    void Destroy();

    float GetWidthInPixels() const;
    float GetHeightInPixels() const;
    ResponseInfo GetResponseInfo() const { return m_response; }

    const std::string& adUnitId() const { return m_adUnitId; }
    AdSize size() const { return m_size; }
    AdPosition position() const { return m_position; }
    bool loaded() const { return m_loaded; }
    bool visible() const { return m_visible; }
    bool destroyed() const { return m_destroyed; }
    bool onScreen() const { return m_loaded && m_visible && !m_destroyed; }
    int loadCount() const { return m_loadCount; }

private:
    bool HubAlive() const;
    void StartLoad(bool refresh);

    ServiceHub* m_hub;
    std::string m_adUnitId;
    AdSize m_size;
    AdPosition m_position;
    ResponseInfo m_response;
    uint64_t m_loadToken = 0;
    int m_loadCount = 0;
    bool m_loaded = false;
    bool m_visible = true;
    bool m_destroyed = false;
};

// Pixels per density-independent unit on the current screen.
float ScreenDensity();

}  // namespace engine
