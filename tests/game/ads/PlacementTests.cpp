#include "game/ads/AutoClose.h"
#include "game/ads/ConstentAds.h"
#include "game/ads/DisplayAds.h"
#include "game/ads/InHouseAd.h"
#include "game/ads/InHouseAds.h"
#include "game/ads/TestAdOverlay.h"
#include "game/flow/Game.h"

#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tests/game/ads/AdsTestSupport.h"

namespace ads_test {
namespace {

using KESTRELBAY::StrideKit::Game;

class Placement : public AdsTest {
protected:
    // The object stays inactive until the status and delay are set, so activation already finds
    // the test's values and not the defaults. The delay is in seconds of game time. Each call adds
    // one more panel and leaves the earlier ones in the scene.
    DisplayAds& Panel(AdsStatus status, float delay) {
        engine::SceneObject& o = rt->CreateObject("Panel");
        o.SetActive(false);
        DisplayAds& d = o.AddComponent<DisplayAds>();
        d.adsStatus = status;
        d.delayAtStart = delay;
        o.SetActive(true);
        return d;
    }
    // The level lists are sized before activation, while the level number is written after it, so
    // nothing that runs during activation can replace the number the test asked for. Numbers start
    // at 0, which makes 0 the first level.
    Game& MakeGame(int levelNumber) {
        engine::SceneObject& o = rt->CreateObject("Game");
        o.SetActive(false);
        Game& g = o.AddComponent<Game>();
        g.modeLevelsData.resize(4);
        o.SetActive(true);
        g.CurrentLevelNumber = levelNumber;
        return g;
    }
};

// A panel's start swaps one banner for the other: the bottom one takes the place of the top one,
// and a later panel swaps them back. The panels share one manager, so each step begins from the
// state the previous one left.
TEST_F(Placement, BannersAtAPanelsStartFollowItsStatusAndDelay) {
    AdsManager& m = MakeStarted();
    m.ShowCMBanner();
    Panel(AdsStatus::SHOW_BANNER_ATSTART, 0.5f);
    engine::Time::SetTimeScale(0);  // the delay is game time
    Seconds(1);
    EXPECT_FALSE(m.IsSmallBannerShowing);
    engine::Time::SetTimeScale(1);
    // The second spent at time scale 0 counts for nothing. After 0.45 s of running time the 0.5 s
    // delay is still open, and the next 0.1 s brings it to 0.55 s and past the end.
    Seconds(0.45);
    EXPECT_FALSE(m.IsSmallBannerShowing);
    EXPECT_TRUE(m.IsCMBannerShowing);
    Seconds(0.1);
    EXPECT_TRUE(m.IsSmallBannerShowing);
    EXPECT_FALSE(m.IsCMBannerShowing);

    Panel(AdsStatus::SHOW_BANNER_ATSTART_TOP, 0);
    Frames(2);
    EXPECT_FALSE(m.IsSmallBannerShowing);
    EXPECT_TRUE(m.IsCMBannerShowing);

    m.ShowSmallBanner();
    Panel(AdsStatus::HIDE_ALL, 0);
    Frames(1);
    EXPECT_FALSE(m.IsSmallBannerShowing || m.IsCMBannerShowing);

    // A banner has to be up before this panel starts, since otherwise a status that wrongly hid
    // everything would go unnoticed.
    m.ShowSmallBanner();
    Panel(static_cast<AdsStatus>(7), 0);  // unused values do nothing
    Frames(1);
    EXPECT_TRUE(m.IsSmallBannerShowing);
}

// On level 0 the request is turned away before it touches adTry. From then on adTry counts
// requests modulo 3, and both ShowInterstitialOnComplete and ShowInterstitial advance the same
// counter.
TEST_F(Placement, CountedInterstitialsGoOneOneTwoAndSkipTheFirstLevel) {
    AdsManager& m = MakeStarted();
    Game& game = MakeGame(0);
    DisplayAds& d = Panel(AdsStatus::NONE, 0);
    d.ShowInterstitialOnComplete();
    EXPECT_EQ(m.adTry, 0);
    game.CurrentLevelNumber = 2;
    std::vector<int> counters;
    // No frame runs between these calls, so the counter must move at the request itself and not
    // when an ad appears or closes. From 0 the four calls give 1, 2, 0, 1.
    for (int i = 0; i < 4; ++i) {
        d.ShowInterstitialOnComplete();
        counters.push_back(m.adTry);
    }
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 0, 1}));
    // The third request (type 2) prefers the video network; the counter moves even with nothing loaded.
    m.IsNimboDefaultReady = false;
    m.interstitialAd.reset();
    d.ShowInterstitial();
    EXPECT_EQ(m.adTry, 2);
}

// The button depends on the level after the current one: with level 0 being played, the lock of
// level 1 decides. Pressing it leads to a rewarded video, and the level is not skipped at the
// press.
TEST_F(Placement, TheSkipButtonShowsWhileTheNextLevelIsLockedAndSkipsThroughARewardedVideo) {
    AdsManager& m = MakeStarted();
    Game& game = MakeGame(0);
    game.Currentlevels().resize(2);
    game.Currentlevels()[0].LevelNumber = 0;
    game.Currentlevels()[0].locked = false;
    game.Currentlevels()[1].LevelNumber = 1;
    game.Currentlevels()[1].locked = true;
    engine::SceneObject& button = rt->CreateObject("Skip");
    engine::SceneObject& o = rt->CreateObject("Complete Panel");
    o.SetActive(false);
    DisplayAds& d = o.AddComponent<DisplayAds>();
    d.skipButton.Reset(&button);
    o.SetActive(true);
    Frames(1);
    EXPECT_TRUE(button.activeSelf());
    game.Currentlevels()[1].locked = false;
    // Asked directly after the lock changes, the panel updates the button in the same call, with
    // no frame in between.
    d.SkipButtonStatus();
    EXPECT_FALSE(button.activeSelf());
    // A screen shown again (the level list of another mode) looks again.
    o.SetActive(false);
    game.Currentlevels()[1].locked = true;
    o.SetActive(true);
    // No frame has run since the panel was activated, so the button must be brought up to date
    // during activation. Doing it only once in the panel's life would leave the hidden state from
    // before.
    EXPECT_TRUE(button.activeSelf());

    d.WatchRewardedVideo();
    // The number is set at the request, before any video is on screen. The gamepad test below sets
    // the same 1 by hand and gets one skip when the earned video closes.
    EXPECT_EQ(globals->rewardNumber, 1);
    Seconds(0.9);
    EXPECT_EQ(OnScreen(), "Nimbo Rewarded video");
    (void)m;
}

// Every appearance flips the stored flag and the flag picks the entry for the third place in the
// rotation. Stored 0 gives 0, 1, 2 and round again; stored 1 puts entry 3 where entry 2 would be,
// giving 0, 1, 3. With only three entries that place is passed over, so the rotation becomes 0, 1,
// 0.
TEST_F(Placement, TheInHouseAdRotatesItsIconsAndAlternatesTheFourthEntry) {
    struct Case {
        int entries;
        int stored;  // "CaperUtmChange" before it appears
        std::vector<int> indices;
    };
    const Case cases[] = {
        {3, 0, {1, 2, 0, 1, 2}},
        {4, 1, {1, 3, 0, 1, 3}},
        {3, 1, {1, 0, 1, 0, 1}},  // entry 3 does not exist
        {0, 0, {0, 0, 0}},        // an empty list shows nothing and does not fail
    };
    // Level 5 is used because the in-house ad hides itself on levels 0 to 3.
    MakeGame(5);
    // Links are recorded, not opened.
    const std::filesystem::path opened = std::filesystem::temp_directory_path() / ("stride_inhouse_rotate_" + std::to_string(::getpid()));
    setenv("STRIDE_OPEN_URL_LOG", opened.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        engine::Preferences::SetInt("CaperUtmChange", c.stored);
        engine::SceneObject& o = rt->CreateObject("InHouse");
        o.SetActive(false);
        InHouseAd& ad = o.AddComponent<InHouseAd>();
        ad.ImagePLace.Reset(&o.AddComponent<engine::Image>());
        std::vector<std::unique_ptr<engine::Texture>> icons;
        for (int i = 0; i < c.entries; ++i) ad.Ads.push_back(Ad{nullptr, "https://store.example/" + std::to_string(i)});
        o.SetActive(true);
        Seconds(0.1);  // changes fall due at 3.1 s, 6.1 s, ...
        // The flag is flipped on appearing, 0 to 1 and 1 to 0, well before the first change of
        // icon. The default of -1 matches neither value, so a flag that was never written fails
        // the check too.
        EXPECT_EQ(engine::Preferences::GetInt("CaperUtmChange", -1), c.stored == 0 ? 1 : 0);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.indices.size(); ++i) {
            Seconds(3);
            seen.push_back(ad.CurrentIndex);
        }
        EXPECT_EQ(seen, c.indices);
        // In the last case the list is empty, so this also checks that opening a link without an
        // entry does no harm.
        ad.OpenLink();
        // The ad goes before the next case stores its own flag and makes its own ad, so no two of
        // them rotate at once.
        engine::Destroy(&o);
        Frames(1);
    }
    unsetenv("STRIDE_OPEN_URL_LOG");
    std::filesystem::remove(opened);
}

// A configured link replaces the authored one at the same index, and an index beyond the
// configured list keeps its authored link. Entry 1 is configured with a file address, which is
// refused without falling back to the authored page, so the record holds lines for entries 0 and 2
// only.
TEST_F(Placement, TheInHouseAdOpensTheConfiguredStorePagesAndOnlyWebAddresses) {
    MakeGame(5);
    const std::filesystem::path opened = std::filesystem::temp_directory_path() / ("stride_inhouse_links_" + std::to_string(::getpid()));
    std::filesystem::remove(opened);
    setenv("STRIDE_OPEN_URL_LOG", opened.c_str(), 1);
    InHouseAds configured;
    // The configuration names the first two pages; the third stays as authored.
    configured.links = {"https://configured.example/0", "file:///etc/passwd"};
    engine::SceneObject& o = rt->CreateObject("InHouse");
    o.SetActive(false);
    InHouseAd& ad = o.AddComponent<InHouseAd>();
    for (int i = 0; i < 3; ++i) ad.Ads.push_back(Ad{nullptr, "https://store.example/" + std::to_string(i)});
    ad.links.Reset(&configured);
    o.SetActive(true);
    Frames(1);
    ad.OpenLink();
    // Changes come every 3 s: 3.1 s lands just after the first, and 3 s more just after the
    // second.
    Seconds(3.1);
    ASSERT_EQ(ad.CurrentIndex, 1);
    ad.OpenLink();  // refused: not a web address
    Seconds(3);
    ASSERT_EQ(ad.CurrentIndex, 2);
    ad.OpenLink();
    unsetenv("STRIDE_OPEN_URL_LOG");
    std::ifstream in(opened);
    std::string all;
    for (std::string line; std::getline(in, line);) all += line + "\n";
    EXPECT_EQ(all, "https://configured.example/0\nhttps://store.example/2\n");
    std::filesystem::remove(opened);
    // The ad refers to the local configuration, so it is destroyed and given a frame before that
    // variable goes out of scope.
    engine::Destroy(&o);
    Frames(1);
}

// Level number 3 is the fourth level and still hides the ad; 4 is the first number on which it
// stays.
TEST_F(Placement, TheInHouseAdWaitsWhilePausedAndStaysAwayOnTheFirstFourLevels) {
    Game& game = MakeGame(3);
    engine::SceneObject& o = rt->CreateObject("InHouse");
    o.SetActive(false);
    InHouseAd& ad = o.AddComponent<InHouseAd>();
    ad.Ads.resize(3);
    o.SetActive(true);
    Frames(1);
    EXPECT_FALSE(o.activeSelf());
    game.CurrentLevelNumber = 4;
    o.SetActive(true);
    engine::SceneObject& o2 = rt->CreateObject("InHouse 2");
    o2.SetActive(false);
    InHouseAd& ad2 = o2.AddComponent<InHouseAd>();
    ad2.Ads.resize(3);
    o2.SetActive(true);
    engine::Time::SetTimeScale(0);
    // Four seconds is longer than the 3 s between changes, so an ad that counted real time would
    // already have moved to entry 1.
    Seconds(4);
    EXPECT_EQ(ad2.CurrentIndex, 0);
    engine::Time::SetTimeScale(1);
    Seconds(3.1);
    EXPECT_EQ(ad2.CurrentIndex, 1);
    (void)ad;
}

TEST_F(Placement, AutoCloseHidesItsPanelAfterItsWaitInGameTime) {
    engine::SceneObject& o = rt->CreateObject("Loading");
    o.SetActive(false);
    o.AddComponent<AutoClose>().waitTime = 1;
    o.SetActive(true);
    engine::Time::SetTimeScale(0);
    Seconds(2);
    EXPECT_TRUE(o.activeSelf());
    engine::Time::SetTimeScale(1);
    Seconds(1.05);
    EXPECT_FALSE(o.activeSelf());
    o.SetActive(true);  // shown again: a new wait
    // Half a second is inside the new wait of 1 s and 1.1 s is past it. A wait that carried over
    // from the first showing would have hidden the panel at once.
    Seconds(0.5);
    EXPECT_TRUE(o.activeSelf());
    Seconds(0.6);
    EXPECT_FALSE(o.activeSelf());
}

// The manager must not start its ads while the form is open. They are still off after 0.5 s with
// the form showing, and on within 1.5 s of the answer.
TEST_F(Placement, ConsentIsAskedBeforeAdsStartAndAnsweredOnTheTestForm) {
    config.consent.required = true;
    AdsManager& m = Make();
    TestAdOverlay& overlay = m.sceneObject().AddComponent<TestAdOverlay>();
    m.sceneObject().AddComponent<ConstentAds>().testDeviceHashedId = "0123456789abcdef0123456789ABCDEF";
    Seconds(0.5);
    EXPECT_TRUE(overlay.consentVisible());
    EXPECT_FALSE(m.isAdsInitialize);
    EXPECT_EQ(Hub().consent().lastParameters().debugSettings.debugGeography, engine::DebugGeography::EEA);
    // By keyboard: Enter accepts.
    engine::InputSystem::Get().keyboard().SetKey(engine::Key::Enter, true);
    Frames(1);
    engine::InputSystem::Get().keyboard().SetKey(engine::Key::Enter, false);
    Seconds(0.5);
    EXPECT_FALSE(overlay.consentVisible());
    EXPECT_TRUE(Hub().consent().CollectionAllowed());
    Seconds(1);
    EXPECT_FALSE(overlay.consentVisible());  // the fresh form is not shown: consent is no longer required
    EXPECT_TRUE(m.isAdsInitialize);
}

TEST_F(Placement, TheConsentFormFitsAndReadsAtEverySizeOfWindow) {
    config.consent.required = true;
    AdsManager& m = Make();
    TestAdOverlay& overlay = m.sceneObject().AddComponent<TestAdOverlay>();
    m.sceneObject().AddComponent<ConstentAds>();
    Seconds(0.5);
    ASSERT_TRUE(overlay.consentVisible());
    // The accept button's parent is the form's box, and everything below it is measured.
    const engine::Transform* box = overlay.acceptButton()->sceneObject().transform().parent();
    ASSERT_TRUE(box);
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1280, 720}, Size{640, 360}, Size{720, 1280}, Size{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        engine::Screen::SetSize(size.width, size.height);
        Frames(1);
        const engine::Rect screen{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
        std::vector<engine::RectTransform*> rects;
        box->sceneObject().GetComponentsInChildren(rects);
        // Without a minimum count, a form that built nothing would pass the loop below.
        ASSERT_GE(rects.size(), 5u);
        for (const engine::RectTransform* r : rects) {
            SCOPED_TRACE(r->sceneObject().name());
            const engine::Rect on = r->screenRect();
            EXPECT_TRUE(screen.Contains(on.min()) && screen.Contains(on.max()));
        }
        // No text smaller than 11 pixels on screen.
        std::vector<engine::Text*> texts;
        box->sceneObject().GetComponentsInChildren(texts);
        // Font sizes are in canvas units, so the size on screen is the product of the two: a font
        // of 22 at a scale of 0.5 gives 11 pixels and just passes.
        const float scale = box->sceneObject().GetComponentInParent<engine::Canvas>()->scaleFactor();
        for (const engine::Text* t : texts) EXPECT_GE(t->fontSize * scale, 11.f) << t->text;
    }
    // The screen size is global, so it is put back for the tests that follow.
    engine::Screen::SetSize(engine::Screen::k_defaultWidth, engine::Screen::k_defaultHeight);
}

// The answer takes 1 s and the scene is replaced after two frames, so it arrives with its
// requester gone. The 3 s wait gives it ample time to arrive, and no form may open then.
TEST_F(Placement, AConsentAnswerArrivingAfterItsSceneIsGoneIsDropped) {
    config.consent.required = true;
    config.consent.latency = {1, 1};
    Hub();
    engine::SceneObject& o = rt->CreateObject("Consent");
    o.AddComponent<ConstentAds>();
    Frames(2);
    rt->ReplaceActiveScene("next", 1);
    Seconds(3);
    EXPECT_FALSE(Hub().screen().consentFormShowing());
}

TEST_F(Placement, TheTestAdIsDrawnAndClosedByTheCloseButtonOrTheGamepad) {
    // With the video network switched off before the manager wakes, requests go to the mobile
    // network, whose name the title then shows.
    AdsManager& m = MakeStarted([](AdsManager& a) { a.IsNimboDisabled = true; });
    TestAdOverlay& overlay = m.sceneObject().AddComponent<TestAdOverlay>();
    m.ShowSmallBanner();
    Frames(1);
    EXPECT_EQ(overlay.bannersVisible(), 1);
    globals->rewardNumber = 1;
    m.ShowRewardedAD(2);
    Seconds(0.9);
    EXPECT_TRUE(overlay.fullScreenVisible());
    EXPECT_EQ(overlay.bannersVisible(), 0);
    EXPECT_EQ(overlay.fullScreenTitle(), "Pulsar  Rewarded video");
    EXPECT_EQ(overlay.countdownText(), "Reward in 5 s");
    EXPECT_FALSE(overlay.closeButtonVisible());
    // The first look comes a moment into the video, with the countdown rounded up to 5. After 5.1
    // s more the reward is earned and the close button is there. The banner is not drawn meanwhile
    // and returns after closing.
    Seconds(5.1);
    EXPECT_EQ(overlay.countdownText(), "Reward earned");
    ASSERT_TRUE(overlay.closeButtonVisible());
    // A click in the middle of the close button (0, -160 from the centre of a 1280 x 720 canvas).
    engine::UiInput::Click({640, 360 - 160});
    Frames(2);
    EXPECT_FALSE(overlay.fullScreenVisible());
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(overlay.bannersVisible(), 1);

    Seconds(3);  // the next rewarded video has loaded
    m.ShowRewardedAD(2);
    // This is long enough for the close button but short of the 5 s the reward takes, so closing
    // now must leave the skip counter at 1.
    Seconds(3);
    ASSERT_TRUE(overlay.closeButtonVisible());
    engine::Gamepad& pad = engine::InputSystem::Get().gamepad(0);
    pad.SetConnected(true);
    pad.SetButton(engine::GamepadButton::East, true);
    Frames(2);
    EXPECT_FALSE(overlay.fullScreenVisible());
    EXPECT_EQ(skips, 1);  // closed early: no second skip
}

}  // namespace
}  // namespace ads_test
