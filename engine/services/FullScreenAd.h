#pragma once
// Interstitials and rewarded videos of the mobile ad network. An ad is loaded for an ad unit with a
// callback (ad, error), can be shown once, and raises its full-screen events on the main thread:
// opened when it appears, failed when it cannot be shown, closed when the viewer closes it. A
// rewarded video calls its reward callback once, when it has been watched to its end; a video
// closed early grants nothing.

#include "engine/services/AdTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class ServiceHub;
struct AdFormatConfig;

class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
protected:
    struct Token {};

public:
    FullScreenAd(Token, ServiceHub& hub, std::string adUnitId, bool rewarded, const AdFormatConfig& format);
    virtual ~FullScreenAd() = default;

    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;

    // Loaded, not shown yet, not destroyed, and the network still there.
    bool CanShowAd() const;
    void Destroy();
    ResponseInfo GetResponseInfo() const { return m_response; }
    const std::string& adUnitId() const { return m_adUnitId; }
    bool destroyed() const { return m_destroyed; }
    bool shown() const { return m_shown; }

protected:
    // Puts the ad on screen; failures come through OnAdFullScreenContentFailed. False when the call
    // itself is refused (destroyed ad, network gone).
    bool ShowAd(std::function<void(const Reward&)> onReward);

    template <class T>
    static void LoadAs(ServiceHub& hub, const std::string& adUnitId, bool rewarded,
                       std::function<void(std::shared_ptr<T>, const AdError*)> callback);

private:
    bool HubAlive() const;
    void Fail(int code, std::string message);

    ServiceHub* m_hub;
    std::string m_adUnitId;
    bool m_rewarded;
    double m_duration, m_closeAfter, m_showFailRate;
    ResponseInfo m_response;
    bool m_shown = false;
    bool m_destroyed = false;
    bool m_rewardGiven = false;
};

class InterstitialAd final : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    bool Show() { return ShowAd(nullptr); }
};

class RewardedAd final : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, const AdError*)>;
    static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);
    bool Show(std::function<void(const Reward&)> onUserEarnedReward) { return ShowAd(std::move(onUserEarnedReward)); }
};

}  // namespace engine
