/*
 * Runs the game's ads over two networks, Pulsar and Nimbo: it starts them after a delay, keeps
 * banners and full-screen ads loaded, and shows them on request. Start schedules initialization,
 * whose callbacks lead to the load requests. A show request checks availability, hides the
 * banners, raises a backdrop, waits, and then tries the networks in an order chosen by type.
 * Dismissal callbacks lower the backdrop and bring the banners back. A completed rewarded video
 * only raises a flag, which Update turns into the reward on the game's own update.
 */
#include "game/ads/AdsManager.h"

#include "game/ads/AdsFlowHooks.h"
#include "game/analytics/GameAnalyticsManager.h"
#include "game/flow/GlobalVaribles.h"

#include "engine/assets/Schema.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/services/BannerView.h"
#include "engine/services/FullScreenAd.h"
#include "engine/services/PulsarAds.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

// The function-local static is built on first use, so a hook can be installed before any manager
// exists. It is returned by reference because SetSkipLevelHook writes, and DelayedReward reads,
// this one object.
std::function<void()>& SkipLevelHook() {
    static std::function<void()> hook;
    return hook;
}

engine::ServiceHub& Hub() { return engine::ServiceHub::Get(); }

// Null means the engine's own memory figure is used. A replacement must report in the same unit,
// since SetQualitySettings compares either one with the same limits.
int (*g_memorySource)() = nullptr;

}  // namespace

void AdsManager::Describe(engine::Schema<AdsManager>& s) {
    s.Field("IsTestAds", &AdsManager::IsTestAds);
    s.Field("BannerID", &AdsManager::BannerID);
    s.Field("InterstitialID", &AdsManager::InterstitialID);
    s.Field("RewardedVideoID", &AdsManager::RewardedVideoID);
    s.Field("IsPulsarDisabled", &AdsManager::IsPulsarDisabled);
    s.Field("IsNimboDisabled", &AdsManager::IsNimboDisabled);
    s.Field("NimboAdsId", &AdsManager::NimboAdsId);
    s.Field("nimboDefault", &AdsManager::nimboDefault);
    s.Field("nimboRewarded", &AdsManager::nimboRewarded);
    s.Field("SmallBanner_bg", &AdsManager::SmallBanner_bg);
    s.Field("CMBannerAd_bg", &AdsManager::CMBannerAd_bg);
    s.Field("InterstitialAD_bg", &AdsManager::InterstitialAD_bg);
    s.Field("AdBgCanvas", &AdsManager::AdBgCanvas);
    s.Field("_globalVaribles", &AdsManager::_globalVaribles);
    // The names passed to Invoke in this file all appear among these operations. They are plain
    // strings, so when a method is renamed the entry here and the Invoke calls have to change with
    // it.
    s.Operation("ShowSmallBanner", &AdsManager::ShowSmallBanner);
    s.Operation("HideSmallBanner", &AdsManager::HideSmallBanner);
    s.Operation("ShowCMBanner", &AdsManager::ShowCMBanner);
    s.Operation("HideCMBanner", &AdsManager::HideCMBanner);
    s.Operation("RequestCMBanner", &AdsManager::RequestCMBanner);
    s.Operation("RequestSmallBanner", &AdsManager::RequestSmallBanner);
    s.Operation("RequestInterstitial", &AdsManager::RequestInterstitial);
    s.Operation("RequestRewardBasedVideo", &AdsManager::RequestRewardBasedVideo);
    s.Operation("CheckInternetAndInitialize", &AdsManager::CheckInternetAndInitialize);
    s.Operation("InitializeNimboAds", &AdsManager::InitializeNimboAds);
    s.Operation("ShowInterstitialAD", &AdsManager::ShowInterstitialAD);
    s.Operation("ShowRewardedAD", &AdsManager::ShowRewardedAD);
    s.Operation("DelayedReward", &AdsManager::DelayedReward);
    s.Operation("ToggleInterstitialADBG", &AdsManager::ToggleInterstitialADBG);
    s.Operation("OnPause", &AdsManager::OnPause);
}

// An empty function restores the default, AdsFlowHooks::SkipLevel. The hook belongs to no single
// manager, so it outlives the one that is running.
void AdsManager::SetSkipLevelHook(std::function<void()> hook) { SkipLevelHook() = std::move(hook); }
void AdsManager::SetMemorySizeSource(int (*source)()) { g_memorySource = source; }
int AdsManager::MemorySize() { return g_memorySource ? g_memorySource() : engine::SystemInfo::systemMemorySize(); }

// ---- start-up ----

void AdsManager::OnCreate() {
    // One canvas unit per pixel, so backdrops can be sized from banner pixels.
    if (engine::Canvas* canvas = AdBgCanvas.get())
        canvas->referenceResolution = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    // True when another live manager already holds Instance. The first one stays and survives
    // scene loads; a later one, for example from reloading the scene that contains it, removes
    // itself at the end of this method.
    const bool duplicate = Instance && Instance.get() != this;
    if (!duplicate) {
        Instance.Reset(this);
        engine::DontDestroyOnLoad(sceneObject());
    }
    if (GlobalVaribles* g = _globalVaribles.get()) g->adTry = 0;
    // The tier is measured once and then read back from the preferences. k_qualityUnset as the
    // fallback tells "never stored" from the valid tier 0.
    const int stored = engine::Preferences::GetInt("GQuality", k_qualityUnset);
    if (stored == k_qualityUnset) {
        SetQualitySettings();
    } else {
        if (GlobalVaribles* g = _globalVaribles.get()) g->_quality = static_cast<MyQualitySettings>(stored);
        // A stored 0 gives 30 frames per second, 1 gives 60 and any other value 90, the same
        // mapping as in SetQualitySettings. Keep the two in step.
        engine::Application::SetTargetFrameRate(stored == 0 ? 30 : stored == 1 ? 60 : 90);
    }
    // Comes last, so the duplicate has still reset adTry and applied the stored quality.
    if (duplicate) engine::Destroy(&sceneObject());
}

// Picks the tier from memory size. With 2048 the tier is 0, with 4096 it is 1 and with 6000 it is
// 2; the limits belong to the upper tier, so exactly 2100 gives 1 and exactly 4200 gives 2.
// Storing the tier makes later launches skip the measurement.
void AdsManager::SetQualitySettings() {
    const int memory = MemorySize();
    const int tier = memory < 2100 ? 0 : memory < 4200 ? 1 : 2;
    engine::Preferences::SetInt("GQuality", tier);
    engine::QualitySettings::SetQualityLevel(tier);
    engine::Application::SetTargetFrameRate(tier == 0 ? 30 : tier == 1 ? 60 : 90);
    if (GlobalVaribles* g = _globalVaribles.get()) g->_quality = static_cast<MyQualitySettings>(tier);
}

void AdsManager::Start() {
    GlobalVaribles* g = _globalVaribles.get();
    if (g) g->Scene = 0;
    IsSmallBannerLoaded = false;
    IsCMBannerLoaded = false;
    isAdsInitialize = false;
    // The stored value reads the other way round from its key: 0 or missing means this is the
    // first session, and 1 means one has already been started.
    const bool first = engine::Preferences::GetInt("isFirstSession", 0) == 0;
    if (first) engine::Preferences::SetInt("isFirstSession", 1);
    if (g) g->isFirstSession = first;
    // Replaces the authored Pulsar ids before the delayed initialization, so each later request
    // uses the test ids. The Nimbo ids stay as authored, because that network is given IsTestAds
    // itself.
    if (IsTestAds) {
        const engine::PulsarAds& pulsar = Hub().pulsar();
        BannerID = pulsar.TestBannerId();
        InterstitialID = pulsar.TestInterstitialId();
        RewardedVideoID = pulsar.TestRewardedId();
    }
    if (engine::Image* bg = SmallBanner_bg.get()) bg->SetEnabled(false);
    if (engine::Image* bg = CMBannerAd_bg.get()) bg->SetEnabled(false);
    if (engine::SceneObject* bg = InterstitialAD_bg.get()) bg->SetActive(false);
    // The window keeps the screen awake for the whole run already (the screen saver is off while it is open).
    Invoke("CheckInternetAndInitialize", k_startDelay);
}

// Does nothing while offline and leaves isAdsInitialize false, so a later call can still start the
// networks.
void AdsManager::CheckInternetAndInitialize() {
    engine::ServiceHub& hub = Hub();
    if (!hub.online() || isAdsInitialize) return;
    if (!IsPulsarDisabled) {
        // The answer may come after this manager is gone. The callback therefore holds a Ref and
        // checks it instead of capturing this.
        engine::Ref<AdsManager> self(this);
        hub.pulsar().Initialize([self](const engine::InitializationStatus&) {
            if (AdsManager* m = self.get()) m->OnPulsarInitialized();
        });
    }
    if (!IsNimboDisabled) Invoke("InitializeNimboAds", k_nimboStartDelay);
    // Set when initialization is requested, not when it is answered, so a second call in between
    // does not start the networks twice.
    isAdsInitialize = true;
}

// Spreads the loads over time: interstitial after 0.75 seconds, the small banner after 1, the
// other banner after 1.25 and the rewarded video after 2.
void AdsManager::OnPulsarInitialized() {
    Invoke("RequestInterstitial", 0.75f);
    Invoke("RequestSmallBanner", 1.f);
    Invoke("RequestCMBanner", 1.25f);
    Invoke("RequestRewardBasedVideo", 2.f);
}

void AdsManager::InitializeNimboAds() {
    Hub().nimbo().Initialize(NimboAdsId, IsTestAds, engine::ListenerRef<engine::INimboAdsInitializationListener>::Of(*this));
}

void AdsManager::OnInitializationComplete() { LoadNimboVideoAd(); }

void AdsManager::OnInitializationFailed(engine::NimboAdsInitializationError error, const std::string& message) {
    engine::Log::Warning(std::string("Nimbo Ads Initialization Failed: ") + engine::ToString(error) + " - " + message);
}

// Both units report to the same listener, so the load and show callbacks tell them apart by ad
// unit id.
void AdsManager::LoadNimboVideoAd() {
    auto listener = engine::ListenerRef<engine::INimboAdsLoadListener>::Of(*this);
    Hub().nimbo().Load(nimboDefault, listener);
    Hub().nimbo().Load(nimboRewarded, listener);
}

void AdsManager::OnNimboAdsAdLoaded(const std::string& adUnitId) {
    if (adUnitId == nimboDefault) IsNimboDefaultReady = true;
    else if (adUnitId == nimboRewarded) IsNimboRewardedReady = true;
}

void AdsManager::OnNimboAdsFailedToLoad(const std::string&, engine::NimboAdsLoadError, const std::string&) {}
void AdsManager::OnNimboAdsShowStart(const std::string&) {}
void AdsManager::OnNimboAdsShowClick(const std::string&) {}

// Clearing the showing flag means a completion that still arrives for this video grants no reward.
void AdsManager::OnNimboAdsShowFailure(const std::string& adUnitId, engine::NimboAdsShowError, const std::string&) {
    if (adUnitId == nimboRewarded) m_nimboRewardedShowing = false;
    // Nothing came on screen: coming back from it restores what the request hid.
    OnFullScreenDismissed();
}

// ---- banners ----

void AdsManager::RequestSmallBanner() {
    if (IsPulsarDisabled) return;
    // A repeated request replaces the old view. RequestCMBanner differs: it keeps an existing view
    // and returns.
    if (smallBanner) smallBanner->Destroy();
    smallBanner = engine::BannerView::Create(Hub(), BannerID, engine::AdSize::Banner(), engine::AdPosition::BottomLeft);
    engine::Ref<AdsManager> self(this);
    // The handlers are attached before LoadAd, so a quick answer already finds them in place.
    smallBanner->OnBannerAdLoaded = [self] { if (AdsManager* m = self.get()) m->OnBannerLoaded(true); };
    smallBanner->OnBannerAdLoadFailed = [self](const engine::AdError& e) { if (AdsManager* m = self.get()) m->OnSmallBannerFailed(e); };
    smallBanner->LoadAd(engine::AdRequest{});
}

void AdsManager::RequestCMBanner() {
    if (CMBanner || IsPulsarDisabled) return;
    CMBanner = engine::BannerView::Create(Hub(), BannerID, engine::AdSize::Banner(), engine::AdPosition::TopRight);
    engine::Ref<AdsManager> self(this);
    CMBanner->OnBannerAdLoaded = [self] { if (AdsManager* m = self.get()) m->OnBannerLoaded(false); };
    CMBanner->LoadAd(engine::AdRequest{});
}

void AdsManager::OnBannerLoaded(bool small) {
    const std::shared_ptr<engine::BannerView>& banner = small ? smallBanner : CMBanner;
    bool& loaded = small ? IsSmallBannerLoaded : IsCMBannerLoaded;
    engine::Image* backdrop = small ? SmallBanner_bg.get() : CMBannerAd_bg.get();
    if (!banner) return;
    // Only the first load hides the view, so a banner stays off screen until a Show method is
    // called. On later loads the flag is already true and a visible banner is left alone.
    if (!loaded) banner->Hide();
    loaded = true;
    if (backdrop) {
        if (auto* rect = backdrop->GetComponent<engine::RectTransform>()) {
            const float w = banner->GetWidthInPixels(), h = banner->GetHeightInPixels();
            // Both margins come from the width: a 320 by 50 banner gets a backdrop of 339.2 by
            // 59.6. Pixels can be used directly because OnCreate sets the canvas resolution to the
            // screen size.
            rect->sizeDelta = {w + 0.06f * w, h + 0.03f * w};
        }
    }
    engine::Log::Info("Banner view loaded an ad with response : " + banner->GetResponseInfo().ToString());
}

void AdsManager::OnSmallBannerFailed(const engine::AdError& error) {
    // Makes the show and hide calls do nothing until a load succeeds; that load then counts as a
    // first one and starts hidden.
    IsSmallBannerLoaded = false;
    engine::Log::Error("Banner view failed to load an ad with error : " + error.ToString());
}

void AdsManager::ShowSmallBanner() {
    if (IsPulsarDisabled || !IsSmallBannerLoaded || !smallBanner) return;
    // The showing flag and the backdrop change only after the view has accepted the call, so they
    // follow what the view did. The other three show and hide methods keep the same order.
    if (!smallBanner->Show()) return;
    IsSmallBannerShowing = true;
    if (engine::Image* bg = SmallBanner_bg.get()) bg->SetEnabled(true);
}

void AdsManager::HideSmallBanner() {
    if (IsPulsarDisabled || !IsSmallBannerLoaded || !smallBanner) return;
    if (!smallBanner->Hide()) return;
    IsSmallBannerShowing = false;
    if (engine::Image* bg = SmallBanner_bg.get()) bg->SetEnabled(false);
}

void AdsManager::ShowCMBanner() {
    if (IsPulsarDisabled || !IsCMBannerLoaded || !CMBanner) return;
    if (!CMBanner->Show()) return;
    IsCMBannerShowing = true;
    if (engine::Image* bg = CMBannerAd_bg.get()) bg->SetEnabled(true);
}

void AdsManager::HideCMBanner() {
    if (IsPulsarDisabled || !IsCMBannerLoaded || !CMBanner) return;
    if (!CMBanner->Hide()) return;
    IsCMBannerShowing = false;
    if (engine::Image* bg = CMBannerAd_bg.get()) bg->SetEnabled(false);
}

// ---- loading full-screen ads ----

void AdsManager::RequestInterstitial() {
    if (interstitialAd) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
    engine::Ref<AdsManager> self(this);
    engine::InterstitialAd::Load(InterstitialID, engine::AdRequest{},
                                 [self](std::shared_ptr<engine::InterstitialAd> ad, const engine::AdError* error) {
        AdsManager* m = self.get();
        // With the manager gone nobody would own the loaded ad, so it is destroyed here.
        if (!m) {
            if (ad) ad->Destroy();
            return;
        }
        if (!ad || error) {
            engine::Log::Error("interstitial ad failed to load an ad with error : " + (error ? error->ToString() : std::string()));
            return;
        }
        engine::Log::Info("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
        m->interstitialAd = ad;
        // The handler captures only the manager's Ref. Capturing ad as well would make the ad hold
        // a shared pointer to itself and never be freed.
        ad->OnAdFullScreenContentClosed = [self] {
            AdsManager* manager = self.get();
            if (!manager) return;
            engine::Log::Info("Interstitial ad full screen content closed.");
            // The next load is delayed, not called directly, because RequestInterstitial destroys
            // and releases the very ad whose callback is running here. The rewarded ad does the
            // same with 0.4 seconds.
            manager->Invoke("RequestInterstitial", 0.5f);
            manager->OnFullScreenDismissed();
        };
        ad->OnAdFullScreenContentFailed = [self](const engine::AdError&) {
            if (AdsManager* manager = self.get()) manager->OnFullScreenDismissed();
        };
    });
}

void AdsManager::RequestRewardBasedVideo() {
    if (rewardedVideoAd) {
        rewardedVideoAd->Destroy();
        rewardedVideoAd.reset();
    }
    engine::Log::Info("Loading the rewarded ad.");
    engine::Ref<AdsManager> self(this);
    engine::RewardedAd::Load(RewardedVideoID, engine::AdRequest{},
                             [self](std::shared_ptr<engine::RewardedAd> ad, const engine::AdError* error) {
        AdsManager* m = self.get();
        if (!m) {
            if (ad) ad->Destroy();
            return;
        }
        if (!ad || error) {
            engine::Log::Error("Rewarded ad failed to load an ad with error : " + (error ? error->ToString() : std::string()));
            return;
        }
        engine::Log::Info("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
        m->rewardedVideoAd = ad;
        ad->OnAdFullScreenContentClosed = [self] {
            AdsManager* manager = self.get();
            if (!manager) return;
            engine::Log::Info("Rewarded ad full screen content closed.");
            manager->Invoke("RequestRewardBasedVideo", 0.4f);
            manager->OnFullScreenDismissed();
        };
        ad->OnAdFullScreenContentFailed = [self](const engine::AdError&) {
            if (AdsManager* manager = self.get()) manager->OnFullScreenDismissed();
        };
    });
}

// ---- availability ----

bool AdsManager::PulsarInterstitialReady() const {
    return !IsPulsarDisabled && interstitialAd && interstitialAd->CanShowAd();
}

bool AdsManager::PulsarRewardedReady() const { return !IsPulsarDisabled && rewardedVideoAd && rewardedVideoAd->CanShowAd(); }

bool AdsManager::IsInterstitialVideoLoaded() {
    // With IsPulsarDisabled set no interstitial is offered, not even a ready Nimbo one.
    // isRewardedAvailable differs: there Nimbo counts on its own.
    if (IsPulsarDisabled) return false;
    if (!IsNimboDisabled && IsNimboDefaultReady) return true;
    return PulsarInterstitialReady();
}

bool AdsManager::isRewardedAvailable() {
    if (PulsarRewardedReady()) return true;
    return !IsNimboDisabled && IsNimboRewardedReady;
}

// ---- interstitials ----

void AdsManager::ShowInterstitialAD(int type) {
    if (!IsInterstitialVideoLoaded()) return;
    StartSequence(DelayInInterstitial(type));
}

engine::Sequence AdsManager::DelayInInterstitial(int type) {
    ToggleInterstitialADBG(true);
    if (engine::SceneObject* bg = InterstitialAD_bg.get()) bg->SetActive(true);
    // An ad can stop being available during this wait, so the show methods called below check
    // readiness again.
    co_await engine::WaitForSecondsRealtime{k_fullScreenDelay};
    switch (type) {
        case 1: Show_PIntHigh_PIntLow_NimV(); break;
        case 2: Show_PIntHigh_NimV_PIntLow(); break;
        case 3: ShowInterstitial(); break;
        default: HideAdBackdrop(); break;
    }
}

bool AdsManager::ShowPulsarInterstitial() {
    if (!PulsarInterstitialReady()) return false;
    return interstitialAd->Show();
}

// True means the request was passed to the network, not that a video appeared. The outcome arrives
// later through OnNimboAdsShowComplete or OnNimboAdsShowFailure.
bool AdsManager::ShowNimboDefault() {
    if (IsNimboDisabled || !IsNimboDefaultReady) return false;
    Hub().nimbo().Show(nimboDefault, engine::ListenerRef<engine::INimboAdsShowListener>::Of(*this));
    return true;
}

void AdsManager::Show_PIntHigh_PIntLow_NimV() {
    if (ShowPulsarInterstitial()) return;
    ShowNimboVideoAd();
}

void AdsManager::ShowNimboVideoAd() {
    if (ShowNimboDefault()) {
        engine::Log::Info("Nimbo Video Showed Successfully");
        return;
    }
    // Nothing to show: the banners hidden for it come back.
    ToggleInterstitialADBG(false);
}

void AdsManager::Show_PIntHigh_NimV_PIntLow() {
    if (ShowNimboDefault()) return;
    if (!ShowPulsarInterstitial()) HideAdBackdrop();
}

void AdsManager::ShowInterstitial() {
    if (!ShowPulsarInterstitial()) HideAdBackdrop();
}

// ---- rewarded videos ----

void AdsManager::ShowRewardedAD(int type) {
    if (!isRewardedAvailable()) return;
    StartSequence(DelayInRewardedAD(type));
}

engine::Sequence AdsManager::DelayInRewardedAD(int type) {
    ToggleInterstitialADBG(true);
    if (engine::SceneObject* bg = InterstitialAD_bg.get()) bg->SetActive(true);
    co_await engine::WaitForSecondsRealtime{k_fullScreenDelay};
    switch (type) {
        case 1: ShowRewarded_PIntrstRwrded_PSmplRwrded_Nimbo(); break;
        case 2: ShowRewarded_PSmplRwrded_PIntrstRwrded_Nimbo(); break;
        default: ShowRewarded_Nimbo_Pulsar_Interstitial(); break;
    }
}

void AdsManager::ShowRewarded_PIntrstRwrded_PSmplRwrded_Nimbo() {
    // Availability counts the mobile network's video too, so it is the fallback here as in the
    // other chains.
    if (ShowNimboRewardedAd()) return;
    if (!ShowPulsarRewardedVideo()) HideAdBackdrop();
}

void AdsManager::ShowRewarded_PSmplRwrded_PIntrstRwrded_Nimbo() {
    if (ShowPulsarRewardedVideo()) return;
    if (!ShowNimboRewardedAd()) HideAdBackdrop();
}

void AdsManager::ShowRewarded_Nimbo_Pulsar_Interstitial() {
    if (!IsNimboDisabled && IsNimboRewardedReady && ShowNimboRewardedAd()) return;
    if (!ShowPulsarRewardedVideo()) HideAdBackdrop();
}

bool AdsManager::ShowNimboRewardedAd() {
    if (IsNimboDisabled || !IsNimboRewardedReady) return false;
    // Raised before Show, so a completion reported from inside that call would still count as
    // belonging to this video.
    m_nimboRewardedShowing = true;
    Hub().nimbo().Show(nimboRewarded, engine::ListenerRef<engine::INimboAdsShowListener>::Of(*this));
    return true;
}

bool AdsManager::ShowPulsarRewardedVideo() {
    if (!PulsarRewardedReady()) return false;
    engine::Ref<AdsManager> self(this);
    // One reward per video, whatever the network calls back.
    auto granted = std::make_shared<bool>(false);
    // Each show gets its own flag. It sits behind a shared pointer so that copies of the callback
    // still share it; a second reward call for the same video returns early.
    return rewardedVideoAd->Show([self, granted](const engine::Reward&) {
        if (*granted) return;
        *granted = true;
        if (AdsManager* m = self.get()) m->isRewardCallbackComplete = true;
    });
}

void AdsManager::OnNimboAdsShowComplete(const std::string& adUnitId, engine::NimboAdsShowCompletionState completionState) {
    if (adUnitId == nimboDefault) {
        engine::Log::Info("Nimbo Video Showed Successfully");
        // Cleared before the new load is requested, so a load answered at once is not overwritten
        // with false. The rewarded branch keeps the same order.
        IsNimboDefaultReady = false;
        Hub().nimbo().Load(nimboDefault, engine::ListenerRef<engine::INimboAdsLoadListener>::Of(*this));
        OnFullScreenDismissed();
    } else if (adUnitId == nimboRewarded && completionState == engine::NimboAdsShowCompletionState::COMPLETED) {
        engine::Log::Info("Nimbo Rewarded Video Showed Successfully");
        IsNimboRewardedReady = false;
        // A completion for a video that is not on show (a repeat) grants nothing.
        if (m_nimboRewardedShowing) isRewardCallbackComplete = true;
        m_nimboRewardedShowing = false;
        Hub().nimbo().Load(nimboRewarded, engine::ListenerRef<engine::INimboAdsLoadListener>::Of(*this));
        OnFullScreenDismissed();
    } else if (adUnitId == nimboRewarded) {
        // Reached when the rewarded video ended in a state other than COMPLETED, such as skipped:
        // the screen is restored and no reward is granted.
        m_nimboRewardedShowing = false;
        OnFullScreenDismissed();
    }
}

// ---- reward and banners around full-screen ads ----

void AdsManager::Update() {
    if (!isRewardCallbackComplete) return;
    // Lowered before the reward runs, so each raise is handled once. Two raises before the same
    // update merge into one reward.
    isRewardCallbackComplete = false;
    DelayedReward();
}

void AdsManager::DelayedReward() {
    GlobalVaribles* g = _globalVaribles.get();
    // Only reward number 1, the level skip, is handled here; another number, or no globals asset,
    // ends without effect.
    if (!g || g->rewardNumber != 1) return;
    if (SkipLevelHook()) SkipLevelHook()();
    else AdsFlowHooks::SkipLevel();
    if (GameAnalyticsManager* analytics = GameAnalyticsManager::Instance.get()) analytics->SendCustomeEvent("RV_SkipLevel");
}

void AdsManager::ToggleInterstitialADBG(bool flag) {
    if (flag) {
        // Recorded before hiding, because HideSmallBanner clears IsSmallBannerShowing. If only the
        // small banner was visible, only that one returns on the later call with false. Pair the
        // calls: a second true in a row would record the hidden banners as not showing.
        smallBannerStatus = IsSmallBannerShowing;
        if (smallBannerStatus) HideSmallBanner();
        CMBannerStatus = IsCMBannerShowing;
        if (CMBannerStatus) HideCMBanner();
        return;
    }
    if (smallBannerStatus) ShowSmallBanner();
    if (CMBannerStatus) ShowCMBanner();
    if (engine::SceneObject* bg = InterstitialAD_bg.get()) bg->SetActive(false);
}

void AdsManager::HideAdBackdrop() {
    if (engine::SceneObject* bg = InterstitialAD_bg.get()) bg->SetActive(false);
}

void AdsManager::OnFullScreenDismissed() {
    // On a phone the game resumes when a full-screen ad goes; here the ad goes without a pause.
    engine::SceneObject* bg = InterstitialAD_bg.get();
    // An active backdrop marks an ad whose clean-up is still due, so a second dismissal finds it
    // inactive and does nothing. Without an assigned backdrop there is no such mark and the
    // banners are restored each time.
    if (!bg || bg->activeSelf()) ToggleInterstitialADBG(false);
}

void AdsManager::OnApplicationPause(bool paused) {
    if (paused) return;
    engine::SceneObject* bg = InterstitialAD_bg.get();
    if (bg && bg->activeSelf()) ToggleInterstitialADBG(false);
}

void AdsManager::OnPause() {
    // Shows an ad on every second pause: the first raises the counter to 1 and returns, the second
    // reaches 2, resets it to 0 and requests type 1.
    if (++adPauseTry < 2) return;
    adPauseTry = 0;
    ShowInterstitialAD(1);
}

void AdsManager::OnDestroy() {
    // Skips the release when the networks were never started or Pulsar is off. An interstitial or
    // rewarded ad still loading at this point is destroyed by its own load callback once the Ref
    // is empty.
    if (!isAdsInitialize || IsPulsarDisabled) return;
    if (smallBanner) smallBanner->Destroy();
    if (CMBanner) CMBanner->Destroy();
    if (interstitialAd) interstitialAd->Destroy();
    if (rewardedVideoAd) rewardedVideoAd->Destroy();
}
