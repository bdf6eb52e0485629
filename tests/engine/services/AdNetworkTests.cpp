/*
 * Runs the two ad networks, pulsar and nimbo, through start-up, loading, showing and closing, with
 * fill rate, latency, reachability and seed set through a config. A test makes a request, lets
 * time pass with Seconds, and then checks what the callbacks left in its locals or in a Listener.
 * The usual order is Initialize, wait, Load, wait, Show, and Close on the hub's screen, which both
 * networks share for full-screen ads. Tests that vary the config build a new runtime for each
 * variation, so nothing carries over from the one before.
 */
#include "engine/services/BannerView.h"
#include "engine/services/FullScreenAd.h"
#include "engine/services/NimboAds.h"
#include "engine/services/PulsarAds.h"

#include "engine/core/SceneObject.h"

#include "tests/engine/services/ServiceTestSupport.h"

namespace services_test {
namespace {

class AdNetwork : public ServiceTest {
protected:
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
    void StartPulsar() {
        Hub().pulsar().Initialize(nullptr);
        Seconds(0.2);
        ASSERT_TRUE(Hub().pulsar().initialized());
    }
};

TEST_F(AdNetwork, ABannerLoadsAfterItsLatencyAndIsOnScreenUntilHidden) {
    StartPulsar();
    auto banner = engine::BannerView::Create(Hub(), "unit", engine::AdSize::Banner(), engine::AdPosition::BottomLeft);
    int loaded = 0;
    banner->OnBannerAdLoaded = [&] { ++loaded; };
    banner->LoadAd({});
    // The two waits bracket the latency: no answer after 0.15 s, one by 0.25 s.
    Seconds(0.15);
    EXPECT_EQ(loaded, 0);
    Seconds(0.1);
    EXPECT_EQ(loaded, 1);
    // Nothing called Show: a loaded banner goes on screen by itself.
    EXPECT_TRUE(banner->onScreen());
    EXPECT_FALSE(banner->GetResponseInfo().ToString().empty());
    EXPECT_TRUE(banner->Hide());
    std::vector<const engine::BannerView*> visible;
    Hub().screen().VisibleBanners(visible);
    EXPECT_TRUE(visible.empty());
    banner->Destroy();
    EXPECT_FALSE(banner->Show());
}

TEST_F(AdNetwork, LoadsFailWithoutFillOfflineOrBeforeStartUp) {
    struct Case {
        const char* name;
        double fill;
        engine::ReachabilityMode reach;
        bool start;
        // The error code expected from both the banner and the interstitial.
        int code;
    };
    const Case cases[] = {
        {"no fill", 0, engine::ReachabilityMode::Online, true, engine::AdErrorCode::k_noFill},
        {"offline", 1, engine::ReachabilityMode::Offline, true, engine::AdErrorCode::k_network},
        {"not started", 1, engine::ReachabilityMode::Online, false, engine::AdErrorCode::k_notInitialized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset first, so the old runtime is gone before the new one is built. Assigning alone
        // would construct the second while the first still lived.
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        // Starts again from the base values, so that one case's fill rate or reachability can't
        // leak into the next.
        config = FixedConfig();
        config.pulsar.banner.fillRate = c.fill;
        config.pulsar.interstitial.fillRate = c.fill;
        config.reachability = c.reach;
        if (c.start) {
            Hub().pulsar().Initialize(nullptr);
            Seconds(0.2);
        }
        auto banner = engine::BannerView::Create(Hub(), "unit", engine::AdSize::Banner(), engine::AdPosition::TopRight);
        // Stays -1 if no failure is reported. The interstitial's code below also has -2, for an
        // answer without an error, so a mismatch shows which of these happened.
        int failedCode = -1;
        banner->OnBannerAdLoadFailed = [&](const engine::AdError& e) { failedCode = e.code; };
        banner->LoadAd({});
        int interstitialCode = -1;
        engine::InterstitialAd::Load("unit", {}, [&](std::shared_ptr<engine::InterstitialAd> ad, const engine::AdError* e) {
            EXPECT_EQ(ad, nullptr);
            interstitialCode = e ? e->code : -2;
        });
        Seconds(0.5);
        EXPECT_EQ(failedCode, c.code);
        EXPECT_EQ(interstitialCode, c.code);
        EXPECT_FALSE(banner->loaded());
    }
}

TEST_F(AdNetwork, ARewardedVideoRewardsOnceAndOnlyWhenWatchedToItsEnd) {
    StartPulsar();
    struct Case {
        const char* name;
        double closeAt;  // seconds after showing
        int rewards;
    };
    // The video lasts 5 s; it may be closed from 2 s on.
    const Case cases[] = {{"closed early", 2.5, 0}, {"watched to the end", 5.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<engine::RewardedAd> ad;
        engine::RewardedAd::Load("unit", {}, [&](std::shared_ptr<engine::RewardedAd> a, const engine::AdError*) { ad = a; });
        Seconds(0.5);
        ASSERT_TRUE(ad && ad->CanShowAd());
        int rewards = 0, closed = 0, opened = 0;
        ad->OnAdFullScreenContentOpened = [&] { ++opened; };
        ad->OnAdFullScreenContentClosed = [&] { ++closed; };
        EXPECT_TRUE(ad->Show([&](const engine::Reward&) { ++rewards; }));
        // An ad can be shown once: it stops being showable as soon as Show accepts it, not when it
        // closes.
        EXPECT_FALSE(ad->CanShowAd());
        Seconds(1);
        EXPECT_FALSE(Hub().screen().Close(Hub().now()));  // not yet closable
        // One second has already passed, so this brings the total to closeAt. At 2.5 s the video
        // can be closed but hasn't reached its 5 s end, giving no reward; at 5.5 s it has, giving
        // one.
        Seconds(c.closeAt - 1);
        EXPECT_TRUE(Hub().screen().Close(Hub().now()));
        Seconds(0.1);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(closed, 1);
        // Showing again is refused through the failure event, and grants nothing.
        int failed = 0;
        ad->OnAdFullScreenContentFailed = [&](const engine::AdError&) { ++failed; };
        // This callback raises the same counter, and the 6 s wait outlasts the 5 s video, so a
        // reward granted by a second showing would be caught.
        ad->Show([&](const engine::Reward&) { ++rewards; });
        Seconds(6);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(rewards, c.rewards);
    }
}

TEST_F(AdNetwork, OneFullScreenAdAtATime) {
    StartPulsar();
    std::vector<std::shared_ptr<engine::InterstitialAd>> ads;
    for (int i = 0; i < 2; ++i)
        engine::InterstitialAd::Load("unit", {}, [&](std::shared_ptr<engine::InterstitialAd> a, const engine::AdError*) { ads.push_back(a); });
    Seconds(0.5);
    ASSERT_EQ(ads.size(), 2u);
    int failed = 0;
    // Adds 1 only for this error code, so the count of 1 below checks the reason as well as the
    // refusal.
    ads[1]->OnAdFullScreenContentFailed = [&](const engine::AdError& e) { failed += e.code == engine::AdErrorCode::k_anotherAdShowing; };
    ads[0]->Show();
    // No time passes between the two calls, so the second is refused even though the first ad has
    // only just been asked to show.
    ads[1]->Show();
    Seconds(0.1);
    EXPECT_EQ(failed, 1);
}

TEST_F(AdNetwork, CallbacksForADestroyedAdOrOwnerAreDropped) {
    StartPulsar();
    auto banner = engine::BannerView::Create(Hub(), "unit", engine::AdSize::Banner(), engine::AdPosition::BottomLeft);
    int loaded = 0;
    banner->OnBannerAdLoaded = [&] { ++loaded; };
    banner->LoadAd({});
    // Destroyed before any time passes, so the load is still pending. The one second below is well
    // past the banner latency seen in the first test.
    banner->Destroy();
    banner.reset();
    Seconds(1);
    EXPECT_EQ(loaded, 0);
}

// Listens to all three nimbo interfaces and writes each call into one list, so a single comparison
// checks both the outcomes and their order. Being a component, it lives and dies with its scene
// object.
class Listener : public engine::Component,
                 public engine::INimboAdsInitializationListener,
                 public engine::INimboAdsLoadListener,
                 public engine::INimboAdsShowListener {
public:
    std::vector<std::string> heard;
    void OnInitializationComplete() override { heard.push_back("init"); }
    void OnInitializationFailed(engine::NimboAdsInitializationError e, const std::string&) override {
        heard.push_back(std::string("init failed ") + engine::ToString(e));
    }
    void OnNimboAdsAdLoaded(const std::string& id) override { heard.push_back("loaded " + id); }
    void OnNimboAdsFailedToLoad(const std::string& id, engine::NimboAdsLoadError e, const std::string&) override {
        heard.push_back("load failed " + id + " " + engine::ToString(e));
    }
    void OnNimboAdsShowFailure(const std::string& id, engine::NimboAdsShowError e, const std::string&) override {
        heard.push_back("show failed " + id + " " + engine::ToString(e));
    }
    void OnNimboAdsShowStart(const std::string& id) override { heard.push_back("start " + id); }
    void OnNimboAdsShowClick(const std::string& id) override { heard.push_back("click " + id); }
    void OnNimboAdsShowComplete(const std::string& id, engine::NimboAdsShowCompletionState s) override {
        heard.push_back("complete " + id + " " + engine::ToString(s));
    }
};

TEST_F(AdNetwork, TheVideoNetworkReportsEveryOutcomeToItsListener) {
    Listener& l = rt->CreateObject("listener").AddComponent<Listener>();
    engine::NimboAds& nimbo = Hub().nimbo();
    // The malformed id is refused, and the refusal isn't final: the second Initialize on the same
    // network succeeds.
    nimbo.Initialize("12x", false, engine::ListenerRef<engine::INimboAdsInitializationListener>::Of(l));
    Seconds(0.3);
    nimbo.Initialize("1234567", true, engine::ListenerRef<engine::INimboAdsInitializationListener>::Of(l));
    Seconds(0.3);
    auto load = engine::ListenerRef<engine::INimboAdsLoadListener>::Of(l);
    auto show = engine::ListenerRef<engine::INimboAdsShowListener>::Of(l);
    nimbo.Show("video", show);  // not loaded yet
    nimbo.Load("video", load);
    nimbo.Load("rewardedVideo", load);
    nimbo.Load("nowhere", load);
    Seconds(0.4);
    nimbo.Show("video", show);
    Seconds(2.5);  // closable from 2 s, before its 4 s end: a skip
    Hub().screen().Close(Hub().now());
    // Shown straight after the close with no time between, so closing must free the screen at
    // once.
    nimbo.Show("rewardedVideo", show);
    Seconds(6.2);
    Hub().screen().Close(Hub().now());
    Seconds(0.1);
    nimbo.Show("video", show);  // used up by the first show
    Seconds(0.1);
    // The order is that of the answers, not of the requests: "nowhere" is asked for last, but its
    // refusal arrives before the two loads finish.
    EXPECT_EQ(l.heard, (std::vector<std::string>{
                           "init failed INVALID_ARGUMENT", "init", "show failed video NOT_READY",
                           "load failed nowhere INVALID_ARGUMENT", "loaded video", "loaded rewardedVideo",
                           "start video", "complete video SKIPPED", "start rewardedVideo",
                           "complete rewardedVideo COMPLETED", "show failed video NOT_READY"}));
}

TEST_F(AdNetwork, ListenersOfDestroyedOwnersHearNothing) {
    Listener* l = &rt->CreateObject("listener").AddComponent<Listener>();
    Hub().nimbo().Initialize("1234567", false, engine::ListenerRef<engine::INimboAdsInitializationListener>::Of(*l));
    // The answer to Initialize is still pending here, and l must not be used from this point on.
    // Losing the listener doesn't cancel the start-up, which still completes below.
    engine::Destroy(&l->sceneObject());
    Seconds(1);  // would crash or be heard if the answer reached the destroyed listener
    EXPECT_TRUE(Hub().nimbo().isInitialized());
}

TEST_F(AdNetwork, TheSameSeedGivesTheSameFillAndLatencies) {
    auto run = [this](uint64_t seed) {
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        config = FixedConfig();
        // The seed and the rates are set before Initialize and before the first load, so every
        // load runs under them.
        config.seed = seed;
        config.pulsar.interstitial.fillRate = 0.5;
        config.pulsar.interstitial.latency = {0.1, 1.0};
        Hub().pulsar().Initialize(nullptr);
        Seconds(0.2);
        std::string trace;
        for (int i = 0; i < 12; ++i) {
            engine::InterstitialAd::Load("unit", {}, [&trace, this, i](std::shared_ptr<engine::InterstitialAd> a, const engine::AdError*) {
                // Each answer adds its load number, + or - for filled or not, and the time in
                // sixtieths of a second, rounded down. Load 3 filled at 0.75 s gives "3+@45 ".
                // Entries stand in order of arrival, so a change in latency alone also changes the
                // trace.
                trace += std::to_string(i) + (a ? "+" : "-") + "@" + std::to_string(static_cast<int>(Hub().now() * 60)) + " ";
            });
        }
        // Longer than the largest latency of 1.0 s, so the answers arrive while trace, captured by
        // reference, still exists.
        Seconds(1.2);
        return trace;
    };
    const std::string a = run(11), b = run(11), c = run(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Both outcomes must occur; otherwise equal traces would say nothing about fill being
    // repeatable.
    EXPECT_NE(a.find('+'), std::string::npos);
    EXPECT_NE(a.find('-'), std::string::npos);
}

}  // namespace
}  // namespace services_test
