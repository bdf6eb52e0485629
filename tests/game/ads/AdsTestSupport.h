#pragma once
// An ad manager on the service stand-ins with fixed answers (see ServiceTestSupport.h), the shared
// settings asset made in code, and a counter in place of the level's skip.

#include "game/ads/AdsManager.h"
#include "game/flow/GlobalVaribles.h"

#include "engine/assets/Asset.h"
#include "engine/core/SceneObject.h"
#include "engine/services/BannerView.h"
#include "engine/services/FullScreenAd.h"
#include "engine/services/NimboAds.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "tests/engine/services/ServiceTestSupport.h"

namespace ads_test {

using namespace services_test;

class AdsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        AdsManager::SetSkipLevelHook([this] { ++skips; });
        AdsManager::SetMemorySizeSource(+[] { return 8000; });
        globals = static_cast<GlobalVaribles*>(rt->assets().Add("settings/TestGlobals.json", std::make_unique<GlobalVaribles>()));
    }
    void TearDown() override {
        ServiceTest::TearDown();
        AdsManager::SetSkipLevelHook(nullptr);
        AdsManager::SetMemorySizeSource(nullptr);
    }

    // The manager with its backdrops, fields set before creation as a scene would.
    AdsManager& Make(const std::function<void(AdsManager&)>& author = nullptr) {
        Hub();
        engine::SceneObject& o = rt->CreateObject("Ads");
        o.SetActive(false);
        AdsManager& m = o.AddComponent<AdsManager>();
        m.BannerID = "banner-unit";
        m.InterstitialID = "interstitial-unit";
        m.RewardedVideoID = "rewarded-unit";
        m.NimboAdsId = "1234567";
        m.nimboDefault = "video";
        m.nimboRewarded = "rewardedVideo";
        m._globalVaribles.Reset(globals);
        engine::SceneObject& small = rt->CreateObject("small", &o.transform());
        small.AddComponent<engine::RectTransform>();
        m.SmallBanner_bg.Reset(&small.AddComponent<engine::Image>());
        engine::SceneObject& top = rt->CreateObject("top", &o.transform());
        top.AddComponent<engine::RectTransform>();
        m.CMBannerAd_bg.Reset(&top.AddComponent<engine::Image>());
        m.InterstitialAD_bg.Reset(&rt->CreateObject("interstitialBg", &o.transform()));
        if (author) author(m);
        o.SetActive(true);
        return m;
    }
    // Start-up at 1 s, mobile network up 0.1 s later, every ad loaded by 3.5 s, the second network by 5.5 s.
    AdsManager& MakeStarted(const std::function<void(AdsManager&)>& author = nullptr) {
        AdsManager& m = Make(author);
        Seconds(6);
        return m;
    }
    std::string OnScreen() {
        const engine::FullScreenView* v = Hub().screen().fullScreen();
        return v ? v->network + " " + v->kind : "nothing";
    }
    void CloseAfter(double seconds) {
        Seconds(seconds);
        Hub().screen().Close(Hub().now());
        Frames(2);
    }

    GlobalVaribles* globals = nullptr;
    int skips = 0;
};

}  // namespace ads_test
