#pragma once
// The one advertising component: drives the mobile ad network ("Pulsar": banners, interstitials,
// rewarded videos) and the second video-ad network ("Nimbo": an interstitial and a rewarded video
// placement) side by side. It lives on an object of the first scene and survives every scene load.
//
// Start-up: the device quality tier on creation; 1 s after start the networks are started (when the
// device is online), and once the mobile network is up the interstitial, the two banners and the
// rewarded video are requested. Banners show only when a placement asks for them. Full-screen ads
// wait 0.8 s of real time after a request (also while the game is paused), with the banners hidden,
// then go down a fallback chain chosen by the request's type. Rewards come from network callbacks
// as a flag that the next frame's update hands to the game (skipping the level).
//
// Every network answer reaches the manager through its life handle: an answer that arrives after
// the manager is gone is dropped.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/services/NimboAds.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
template <class T>
class Schema;
class BannerView;
class InterstitialAd;
class RewardedAd;
class Image;
class Canvas;
class SceneObject;
struct AdError;
}  // namespace engine

class GlobalVaribles;

class AdsManager : public engine::Component,
                   public engine::INimboAdsInitializationListener,
                   public engine::INimboAdsLoadListener,
                   public engine::INimboAdsShowListener {
public:
    static constexpr int k_qualityUnset = 404;
    static constexpr float k_startDelay = 1.f;
    static constexpr float k_nimboStartDelay = 4.f;
    static constexpr float k_fullScreenDelay = 0.8f;  // real seconds

    static inline engine::Ref<AdsManager> Instance;

    std::shared_ptr<engine::BannerView> smallBanner;
    std::shared_ptr<engine::BannerView> CMBanner;
    std::shared_ptr<engine::InterstitialAd> interstitialAd;
    std::shared_ptr<engine::RewardedAd> rewardedVideoAd;
    bool IsTestAds = false;
    std::string BannerID;
    std::string InterstitialID;
    std::string RewardedVideoID;
    bool IsPulsarDisabled = false;
    bool IsNimboDisabled = false;
    std::string NimboAdsId;
    std::string nimboDefault;
    bool IsNimboDefaultReady = false;
    std::string nimboRewarded;
    bool IsNimboRewardedReady = false;
    bool isAdsInitialize = false;
    bool IsSmallBannerLoaded = false;
    bool IsSmallBannerShowing = false;
    bool IsCMBannerLoaded = false;
    bool IsCMBannerShowing = false;
    engine::Ref<engine::Image> SmallBanner_bg;
    engine::Ref<engine::Image> CMBannerAd_bg;
    engine::Ref<engine::SceneObject> InterstitialAD_bg;
    engine::Ref<engine::Canvas> AdBgCanvas;
    engine::Ref<GlobalVaribles> _globalVaribles;
    bool isRewardCallbackComplete = false;
    int adTry = 0;
    int adPauseTry = 0;
    bool smallBannerStatus = false;
    bool CMBannerStatus = false;

    static void Describe(engine::Schema<AdsManager>& s);

    // Banners.
    void ShowSmallBanner();
    void HideSmallBanner();
    void ShowCMBanner();
    void HideCMBanner();
    void RequestCMBanner();
    void CheckInternetAndInitialize();

    // Full-screen ads.
    void ShowInterstitialAD(int type);
    bool IsInterstitialVideoLoaded();
    void ShowRewardedAD(int type);
    bool isRewardedAvailable();
    void DelayedReward();
    void ToggleInterstitialADBG(bool flag);

    // The pause control calls this on every pause: every second one requests an interstitial.
    void OnPause();

    // What the skip-level reward does; by default it skips through the level's outcome sequence
    // (see AdsFlowHooks.cpp). Tests and the flow may replace it; an empty hook restores the default.
    static void SetSkipLevelHook(std::function<void()> hook);
    // Where the device's memory size (MB) is read for the quality tier; null: the system's.
    static void SetMemorySizeSource(int (*source)());

    // Second network listener.
    void OnInitializationComplete() override;
    void OnInitializationFailed(engine::NimboAdsInitializationError error, const std::string& message) override;
    void OnNimboAdsAdLoaded(const std::string& adUnitId) override;
    void OnNimboAdsFailedToLoad(const std::string& adUnitId, engine::NimboAdsLoadError error,
                                const std::string& message) override;
    void OnNimboAdsShowFailure(const std::string& adUnitId, engine::NimboAdsShowError error,
                               const std::string& message) override;
    void OnNimboAdsShowStart(const std::string& adUnitId) override;
    void OnNimboAdsShowClick(const std::string& adUnitId) override;
    void OnNimboAdsShowComplete(const std::string& adUnitId, engine::NimboAdsShowCompletionState completionState) override;

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    static int MemorySize();
    void SetQualitySettings();
    void InitializeNimboAds();
    void LoadNimboVideoAd();
    void OnPulsarInitialized();
    void RequestSmallBanner();
    void OnBannerLoaded(bool small);
    void OnSmallBannerFailed(const engine::AdError& error);
    void RequestInterstitial();
    void RequestRewardBasedVideo();

    engine::Sequence DelayInInterstitial(int type);
    engine::Sequence DelayInRewardedAD(int type);
    void ShowInterstitial();
    void Show_PIntHigh_PIntLow_NimV();
    void Show_PIntHigh_NimV_PIntLow();
    void ShowNimboVideoAd();
    void ShowRewarded_PIntrstRwrded_PSmplRwrded_Nimbo();
    void ShowRewarded_PSmplRwrded_PIntrstRwrded_Nimbo();
    void ShowRewarded_Nimbo_Pulsar_Interstitial();
    bool ShowNimboRewardedAd();
    bool ShowPulsarRewardedVideo();
    bool PulsarInterstitialReady() const;
    bool PulsarRewardedReady() const;
    bool ShowPulsarInterstitial();
    bool ShowNimboDefault();
    // A full-screen ad went away (closed, skipped, or failed to show): what returning from it does.
    void OnFullScreenDismissed();
    // A chain found nothing to show: the backdrop goes, the banners stay as they are.
    void HideAdBackdrop();

    bool m_nimboRewardedShowing = false;
};
