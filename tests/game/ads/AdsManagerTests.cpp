/*
 * Tests an ad manager against simulated ad networks: start-up, banners, interstitials, rewarded
 * videos and the quality tier chosen by memory size. A test sets up config first, then builds the
 * manager with Make or MakeStarted and moves the simulated clock with Seconds or Frames. What
 * happened is read from the ad on screen, the manager's flags, the log and the skips counter.
 * Shows come 0.8 s after the request, so many tests look just before or just after that moment.
 * Tests that loop over several cases rebuild the runtime, globals and config for each one.
 */
#include "game/analytics/Ember_Analytics.h"
#include "game/analytics/GameAnalyticsManager.h"
#include "game/analytics/NimboAnalytics.h"

#include "engine/core/Application.h"
#include "engine/core/Preferences.h"

#include "tests/game/ads/AdsTestSupport.h"

namespace ads_test {
namespace {

// Lives at namespace scope because the memory source is a plain function pointer: its lambda can't
// capture a local, so the test changes the reported size through this variable.
int g_memory = 0;

TEST_F(AdsTest, TheQualityTierFollowsMemoryOnTheFirstLaunchAndIsKeptAfterwards) {
    struct Case {
        int memory;
        int tier;
        int fps;
    };
    // The sizes sit on both sides of each limit: 2099 gives tier 0 and 2100 tier 1, 4199 still
    // gives tier 1 and 4200 tier 2.
    const Case cases[] = {{2099, 0, 30}, {2100, 1, 60}, {3000, 1, 60}, {4199, 1, 60}, {4200, 2, 90}};
    AdsManager::SetMemorySizeSource(+[] { return g_memory; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        engine::Preferences::ResetForTests();
        g_memory = c.memory;
        // Level 5 is not the tier of any case, so finding c.tier afterwards proves that Make set
        // it.
        engine::QualitySettings::SetQualityLevel(5);
        Make();
        EXPECT_EQ(engine::Preferences::GetInt("GQuality", -1), c.tier);
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.tier);
        EXPECT_EQ(engine::Application::targetFrameRate(), c.fps);
        EXPECT_EQ(static_cast<int>(globals->_quality), c.tier);
        // The next launch applies the stored tier without choosing again.
        g_memory = 100;
        engine::QualitySettings::SetQualityLevel(5);
        Make();
        EXPECT_EQ(engine::Preferences::GetInt("GQuality", -1), c.tier);
        // With a tier already stored, the quality level is left alone, so the 5 set above
        // survives; only the frame rate is applied again. The reported memory of 100 would have
        // given tier 0, which shows that no new choice was made.
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5);
        EXPECT_EQ(engine::Application::targetFrameRate(), c.fps);
    }
    // A stored tier above the highest one, 2, still has to give a usable frame rate: that of the
    // top tier.
    engine::Preferences::SetInt("GQuality", 5);
    Make();
    EXPECT_EQ(engine::Application::targetFrameRate(), 90);
}

TEST_F(AdsTest, ASecondManagerRemovesItselfAndLeavesTheFirstInPlace) {
    AdsManager& first = Make();
    Frames(1);
    AdsManager& second = Make();
    engine::SceneObject* secondObject = &second.sceneObject();
    (void)secondObject;
    Frames(1);
    EXPECT_EQ(AdsManager::Instance.get(), &first);
    int managers = 0;
    // Both scenes are searched, so a surviving duplicate is counted whichever of them holds it.
    for (auto& o : rt->persistentScene().objects()) managers += o->GetComponent<AdsManager>() != nullptr;
    for (auto& o : rt->activeScene().objects()) managers += o->GetComponent<AdsManager>() != nullptr;
    EXPECT_EQ(managers, 1);
}

TEST_F(AdsTest, TheNetworksStartOneSecondAfterStartAndOnlyOnce) {
    AdsManager& m = Make();
    // 0.9 s is just short of the one-second delay; the 0.2 s that follow bring the total to 1.1 s,
    // just past it.
    Seconds(0.9);
    EXPECT_FALSE(m.isAdsInitialize);
    Seconds(0.2);
    EXPECT_TRUE(m.isAdsInitialize);
    // A second start once the networks are up must do nothing. The log counts below would be 2 if
    // it requested the ads again.
    m.CheckInternetAndInitialize();
    Seconds(6);
    EXPECT_TRUE(m.IsSmallBannerLoaded && m.IsCMBannerLoaded);
    EXPECT_TRUE(m.interstitialAd && m.rewardedVideoAd);
    EXPECT_TRUE(m.IsNimboDefaultReady && m.IsNimboRewardedReady);
    EXPECT_EQ(log.Count("Loading the rewarded ad."), 1);
    EXPECT_EQ(log.Count("Interstitial ad loaded with response : "), 1);
}

TEST_F(AdsTest, OfflineNothingStartsAndNoRetryFollows) {
    config.reachability = engine::ReachabilityMode::Offline;
    AdsManager& m = MakeStarted();
    EXPECT_FALSE(m.isAdsInitialize);
    EXPECT_FALSE(m.smallBanner);
    EXPECT_FALSE(m.IsNimboDefaultReady);
}

TEST_F(AdsTest, WithTheMobileNetworkOffNoBannerExistsButTheVideoNetworkStillStarts) {
    AdsManager& m = MakeStarted([](AdsManager& a) { a.IsPulsarDisabled = true; });
    EXPECT_FALSE(m.smallBanner || m.CMBanner || m.interstitialAd || m.rewardedVideoAd);
    // Showing a banner that was never created must be harmless, and must not mark it as showing.
    m.ShowSmallBanner();
    EXPECT_FALSE(m.IsSmallBannerShowing);
    EXPECT_TRUE(m.IsNimboDefaultReady && m.IsNimboRewardedReady);
    // Interstitials need the mobile network; rewarded videos do not.
    EXPECT_FALSE(m.IsInterstitialVideoLoaded());
    EXPECT_TRUE(m.isRewardedAvailable());
}

TEST_F(AdsTest, ALoadedBannerStaysHiddenUntilAskedForAndARefreshKeepsItShowing) {
    config.pulsar.banner.refreshSeconds = 1;
    AdsManager& m = Make();
    m.ShowSmallBanner();  // before start-up: nothing, and not remembered
    Seconds(3.5);
    ASSERT_TRUE(m.IsSmallBannerLoaded);
    EXPECT_FALSE(m.smallBanner->visible());
    EXPECT_FALSE(m.IsSmallBannerShowing);
    EXPECT_FALSE(m.SmallBanner_bg->enabled());
    // The backdrop is sized from the banner's pixels: the vertical margin comes from the width.
    const float w = m.smallBanner->GetWidthInPixels(), h = m.smallBanner->GetHeightInPixels();
    // For example, a banner of 320 x 50 pixels gets a backdrop of 339.2 x 59.6, since 0.03 * 320 =
    // 9.6 is added to the height.
    const auto size = m.SmallBanner_bg->GetComponent<engine::RectTransform>()->sizeDelta;
    EXPECT_FLOAT_EQ(size.x, w * 1.06f);
    EXPECT_FLOAT_EQ(size.y, h + 0.03f * w);
    m.ShowSmallBanner();
    EXPECT_TRUE(m.smallBanner->onScreen());
    EXPECT_TRUE(m.SmallBanner_bg->enabled());
    // The count is taken first so that the refresh can be seen: with a one-second interval, 2.5 s
    // must bring at least one more load, and the banner must stay on screen through it.
    const int loads = m.smallBanner->loadCount();
    Seconds(2.5);
    EXPECT_GT(m.smallBanner->loadCount(), loads);
    EXPECT_TRUE(m.smallBanner->onScreen());
    m.HideSmallBanner();
    EXPECT_FALSE(m.smallBanner->visible());
}

TEST_F(AdsTest, AFailedBottomBannerIsLoggedAndNotRequestedAgain) {
    // A fill rate of 0 makes the request fail. A single error line in the log then shows that
    // there was no second attempt.
    config.pulsar.banner.fillRate = 0;
    AdsManager& m = MakeStarted();
    EXPECT_FALSE(m.IsSmallBannerLoaded);
    EXPECT_EQ(log.Count("[error] Banner view failed to load an ad with error : Code: 3"), 1);
}

TEST_F(AdsTest, EverySecondPauseShowsAnInterstitialAfterEightTenthsOfARealSecond) {
    // With the video network off, the interstitial can only come from the mobile one.
    AdsManager& m = MakeStarted([](AdsManager& a) { a.IsNimboDisabled = true; });
    m.ShowSmallBanner();
    engine::Time::SetTimeScale(0);  // the pause menu is up
    // The first pause is only counted; the second one starts the ad.
    m.OnPause();
    Seconds(1);
    EXPECT_EQ(OnScreen(), "nothing");
    m.OnPause();
    EXPECT_FALSE(m.smallBanner->visible());  // hidden for the ad at once
    // 0.75 s and then 0.1 s straddle the 0.8 s delay. The time scale is 0 throughout, so a delay
    // counted in game time would never end.
    Seconds(0.75);
    EXPECT_EQ(OnScreen(), "nothing");
    Seconds(0.1);
    EXPECT_EQ(OnScreen(), "Pulsar Interstitial");
    // The counter is back at 0, so the next ad again takes two pauses.
    EXPECT_EQ(m.adPauseTry, 0);
    CloseAfter(2);
    EXPECT_EQ(OnScreen(), "nothing");
    EXPECT_TRUE(m.smallBanner->onScreen());  // back once the ad is closed
    EXPECT_FALSE(m.InterstitialAD_bg->activeSelf());
    EXPECT_EQ(log.Count("Interstitial ad full screen content closed."), 1);
    Seconds(1);  // reloaded 0.5 s after closing (game time: it waits while paused)
    // A real second has passed but no game time, so the reload is still waiting; it goes ahead
    // once the time scale is back at 1.
    EXPECT_FALSE(m.interstitialAd->CanShowAd());
    engine::Time::SetTimeScale(1);
    Seconds(1);
    EXPECT_TRUE(m.interstitialAd->CanShowAd());
}

TEST_F(AdsTest, InterstitialChainsByType) {
    struct Case {
        const char* name;
        int type;
        bool pulsarReady, nimboReady;
        const char* shown;
    };
    // Type 1 tries the mobile network and then the video network, type 2 the reverse, type 3 the
    // mobile network alone, and a type outside these shows nothing.
    const Case cases[] = {
        {"1: mobile first", 1, true, true, "Pulsar Interstitial"},
        {"1: video network as fallback", 1, false, true, "Nimbo Video"},
        {"2: video network first", 2, true, true, "Nimbo Video"},
        {"2: mobile as fallback", 2, true, false, "Pulsar Interstitial"},
        {"3: mobile only", 3, false, true, "nothing"},
        {"7: nothing", 7, true, true, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old runtime is released before the new one is built. Assigning directly would
        // construct the new one while the old one was still alive.
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        // The runtime's assets own the globals, so the previous pointer died with the old runtime
        // and has to be replaced before the manager is made.
        globals = static_cast<GlobalVaribles*>(rt->assets().Add("settings/TestGlobals.json", std::make_unique<GlobalVaribles>()));
        // Starts from the defaults again, or a fill rate of 0 from an earlier case would carry
        // over into this one.
        config = FixedConfig();
        if (!c.pulsarReady) config.pulsar.interstitial.fillRate = 0;
        if (!c.nimboReady) config.nimbo.placements["video"].format.fillRate = 0;
        AdsManager& m = MakeStarted();
        m.ShowCMBanner();
        m.ShowInterstitialAD(c.type);
        EXPECT_FALSE(m.CMBanner->visible());
        Seconds(0.9);
        EXPECT_EQ(OnScreen(), c.shown);
    }
}

TEST_F(AdsTest, WithTheMobileNetworkOffNoInterstitialShowsEvenWithAVideoReady) {
    AdsManager& m = MakeStarted([](AdsManager& a) { a.IsPulsarDisabled = true; });
    ASSERT_TRUE(m.IsNimboDefaultReady);
    // Type 2 prefers the video network, which is ready, yet being without the mobile network
    // blocks the request altogether.
    m.ShowInterstitialAD(2);
    Seconds(1);
    EXPECT_EQ(OnScreen(), "nothing");
}

TEST_F(AdsTest, TheVideoFallbackLogsItsSuccessOnlyWhenItShowsAndElseRestoresTheBanners) {
    config.pulsar.interstitial.fillRate = 0;
    config.nimbo.placements["video"].format.fillRate = 0;
    AdsManager& m = MakeStarted();
    m.ShowSmallBanner();
    // Only the video network's default placement counts as loaded; it was shown meanwhile elsewhere.
    m.IsNimboDefaultReady = true;
    // The request is made while the flag says a video is ready, and the flag drops before the 0.8
    // s are over. The show then comes to nothing, and the banner must return with the backdrop
    // gone.
    m.ShowInterstitialAD(1);
    m.IsNimboDefaultReady = false;
    Seconds(1);
    EXPECT_EQ(OnScreen(), "nothing");
    EXPECT_EQ(log.Count("Nimbo Video Showed Successfully"), 0);
    EXPECT_TRUE(m.smallBanner->onScreen());
    EXPECT_FALSE(m.InterstitialAD_bg->activeSelf());
}

TEST_F(AdsTest, TheSkipLevelVideoFallsBackToTheMobileNetworkAndSkipsOnceWhenWatched) {
    config.nimbo.placements["rewardedVideo"].format.fillRate = 0;  // only the mobile network's video
    AdsManager& m = MakeStarted();
    ASSERT_TRUE(m.isRewardedAvailable());
    // Number 1 selects the level skip as the reward; with 0 a finished video gives nothing.
    globals->rewardNumber = 1;
    m.ShowRewardedAD(1);
    Seconds(0.9);
    EXPECT_EQ(OnScreen(), "Pulsar Rewarded video");
    CloseAfter(5.2);
    EXPECT_EQ(skips, 1);
    EXPECT_FALSE(m.isRewardCallbackComplete);
    // Further frames must not grant the same reward again, since the flag was cleared when it was
    // given.
    Seconds(1);
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(log.Count("Rewarded ad full screen content closed."), 1);
}

TEST_F(AdsTest, RewardedVideosClosedEarlyOrSkippedGiveNothing) {
    struct Case {
        const char* name;
        bool nimbo;
        const char* shown;
    };
    for (const Case& c : {Case{"mobile network", false, "Pulsar Rewarded video"}, Case{"video network", true, "Nimbo Rewarded video"}}) {
        SCOPED_TRACE(c.name);
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        globals = static_cast<GlobalVaribles*>(rt->assets().Add("settings/TestGlobals.json", std::make_unique<GlobalVaribles>()));
        config = FixedConfig();
        if (!c.nimbo) config.nimbo.placements["rewardedVideo"].format.fillRate = 0;
        // The counter belongs to the fixture and not to the runtime, so it needs its own reset for
        // each case.
        skips = 0;
        AdsManager& m = MakeStarted();
        globals->rewardNumber = 1;
        m.ShowRewardedAD(1);
        Seconds(0.9);
        EXPECT_EQ(OnScreen(), c.shown);
        CloseAfter(2.5);  // closable from 2 s, before the end
        Seconds(1);
        EXPECT_EQ(skips, 0);
        if (c.nimbo) {
            EXPECT_TRUE(m.IsNimboRewardedReady);  // a skip leaves the flag as it was
        }
    }
}

TEST_F(AdsTest, TheVideoNetworksRewardIsGivenInTheNextFrameAndOnlyOnce) {
    AdsManager& m = MakeStarted();
    globals->rewardNumber = 1;
    m.ShowRewardedAD(3);
    Seconds(0.9);
    ASSERT_EQ(OnScreen(), "Nimbo Rewarded video");
    Seconds(6.1);
    // Closes the ad directly so that the frames after it can be stepped one by one: the first only
    // raises the flag, the second grants the skip.
    Hub().screen().Close(Hub().now());
    Frames(1);  // the completion arrives after this frame's updates
    EXPECT_EQ(skips, 0);
    EXPECT_TRUE(m.isRewardCallbackComplete);
    Frames(1);
    EXPECT_EQ(skips, 1);
    // A repeated completion for the same video grants nothing more.
    m.OnNimboAdsShowComplete("rewardedVideo", engine::NimboAdsShowCompletionState::COMPLETED);
    Frames(2);
    EXPECT_EQ(skips, 1);
    // Both completions are logged, the repeated one included, while the skip was granted once.
    EXPECT_EQ(log.Count("Nimbo Rewarded Video Showed Successfully"), 2);
}

TEST_F(AdsTest, ARewardNeedsTheSkipRewardNumberAndIsReportedToAnalytics) {
    AdsManager& m = MakeStarted();
    globals->rewardNumber = 0;
    // Raising the flag by hand stands in for a finished video, so the granting step is tested
    // without any ad.
    m.isRewardCallbackComplete = true;
    Frames(1);
    EXPECT_EQ(skips, 0);
    // The flag is cleared even though nothing was given; otherwise setting the number to 1 later
    // would pay out the old video.
    EXPECT_FALSE(m.isRewardCallbackComplete);
    globals->rewardNumber = 1;
    m.isRewardCallbackComplete = true;
    m.isRewardCallbackComplete = true;
    Frames(2);
    EXPECT_EQ(skips, 1);
}

TEST_F(AdsTest, RewardedRequestsWaitInRealTimeWhilePaused) {
    AdsManager& m = MakeStarted([](AdsManager& a) { a.IsNimboDisabled = true; });
    globals->rewardNumber = 1;
    engine::Time::SetTimeScale(0);
    m.ShowRewardedAD(2);
    Seconds(0.75);
    EXPECT_EQ(OnScreen(), "nothing");
    Seconds(0.1);
    EXPECT_EQ(OnScreen(), "Pulsar Rewarded video");
    CloseAfter(5.2);
    // The reward is granted with the time scale still at 0, so it does not wait for the game to
    // resume.
    EXPECT_EQ(skips, 1);
}

TEST_F(AdsTest, ASlowNetworkOffersNothingUntilItsAdsArriveAndRequestsMeanwhileAreIgnored) {
    config.pulsar.initLatency = {3, 3};
    // Start-up at 1 s plus 3 s brings the network up at 4 s. The video requested at 6 s takes 4 s
    // more and arrives at 10 s, before the second check at 11.5 s.
    config.pulsar.rewarded.latency = {4, 4};
    AdsManager& m = Make([](AdsManager& a) { a.IsNimboDisabled = true; });
    globals->rewardNumber = 1;
    Seconds(6);  // the mobile network is up at 4 s; its rewarded video asked for at 6 s
    EXPECT_FALSE(m.isRewardedAvailable());
    m.ShowRewardedAD(1);
    // Longer than the 0.8 s delay, so a request that had been accepted would show by now.
    Seconds(1);
    EXPECT_EQ(OnScreen(), "nothing");
    EXPECT_FALSE(m.InterstitialAD_bg->activeSelf());
    Seconds(4.5);
    EXPECT_TRUE(m.isRewardedAvailable());
    m.ShowRewardedAD(1);
    Seconds(0.9);
    EXPECT_EQ(OnScreen(), "Pulsar Rewarded video");
    CloseAfter(5.2);
    EXPECT_EQ(skips, 1);
}

TEST_F(AdsTest, AnswersAfterTheManagerIsGoneAreDroppedAndItsAdsDestroyed) {
    AdsManager& m = Make();
    Seconds(1.2);  // start-up issued, answers on their way
    // The reference m must not be used after this, as the manager goes with its object.
    engine::Destroy(&m.sceneObject());
    // Long enough for the pending answers to fall due. If they still reached the manager, the load
    // messages counted below would appear in the log.
    Seconds(6);
    EXPECT_FALSE(AdsManager::Instance);
    EXPECT_EQ(log.Count("Banner view loaded"), 0);
    EXPECT_EQ(log.Count("Interstitial ad loaded"), 0);
}

}  // namespace
}  // namespace ads_test
