/*
 * Turns panel events and button presses into calls on the shared AdsManager, and does nothing with
 * ads when no manager exists. The two banners are kept exclusive by hiding one before showing the
 * other. Interstitial requests go through one counter that lives on the manager, so its count
 * carries across panels and scenes. The skip button follows the state of Game, which may also be
 * absent.
 */
#include "game/ads/DisplayAds.h"

#include "game/ads/AdsManager.h"
#include "game/analytics/GameAnalyticsManager.h"
#include "game/flow/Game.h"
#include "game/flow/GlobalVaribles.h"
#include "game/flow/Modes.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"

using KESTRELBAY::StrideKit::Game;

void DisplayAds::Describe(engine::Schema<DisplayAds>& s) {
    s.Field("adsStatus", &DisplayAds::adsStatus);
    s.Field("delayAtStart", &DisplayAds::delayAtStart);
    s.Field("skipButton", &DisplayAds::skipButton);
    s.Operation("ShowBanner", &DisplayAds::ShowBanner);
    s.Operation("HideBanner", &DisplayAds::HideBanner);
    s.Operation("ShowBannerTop", &DisplayAds::ShowBannerTop);
    s.Operation("HideBannerTop", &DisplayAds::HideBannerTop);
    s.Operation("ShowInterstitialOnComplete", &DisplayAds::ShowInterstitialOnComplete);
    s.Operation("ShowInterstitial", &DisplayAds::ShowInterstitial);
    s.Operation("SkipButtonStatus", &DisplayAds::SkipButtonStatus);
    s.Operation("WatchRewardedVideo", &DisplayAds::WatchRewardedVideo);
}

void DisplayAds::OnEnable() { SkipButtonStatus(); }

void DisplayAds::Start() {
    switch (adsStatus) {
        // Only the showing cases wait for delayAtStart; the hiding ones act at once. Invoke finds
        // the method by its name in text, so a rename must be made here too.
        case AdsStatus::SHOW_BANNER_ATSTART: Invoke("ShowBanner", delayAtStart); break;
        case AdsStatus::HIDE_BANNER_ATSTART: HideBanner(); break;
        case AdsStatus::SHOW_BANNER_ATSTART_TOP: Invoke("ShowBannerTop", delayAtStart); break;
        case AdsStatus::HIDE_BANNER_ATSTART_TOP: HideBannerTop(); break;
        case AdsStatus::HIDE_ALL:
            HideBanner();
            HideBannerTop();
            break;
        default: break;
    }
    SkipButtonStatus();
}

void DisplayAds::ShowBanner() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) return;
    ads->HideCMBanner();
    ads->ShowSmallBanner();
}

void DisplayAds::HideBanner() {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->HideSmallBanner();
}

void DisplayAds::ShowBannerTop() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) return;
    ads->HideSmallBanner();
    ads->ShowCMBanner();
}

void DisplayAds::HideBannerTop() {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->HideCMBanner();
}

// Picks the request type from a cycle of three: starting at adTry 0, the first and second calls
// ask for type 1, the third resets the count and asks for type 2.
void DisplayAds::CountedInterstitial() {
    AdsManager* ads = AdsManager::Instance.get();
    if (!ads) return;
    if (++ads->adTry <= 2) {
        ads->ShowInterstitialAD(1);
        return;
    }
    ads->adTry = 0;
    ads->ShowInterstitialAD(2);
}

void DisplayAds::ShowInterstitialOnComplete() {
    Game* game = Game::instance();
    // Leaves before counting, so a completion below level 1 does not advance the cycle.
    if (!game || game->CurrentLevelNumber < 1) return;
    CountedInterstitial();
}

void DisplayAds::ShowInterstitial() { CountedInterstitial(); }

void DisplayAds::SkipButtonStatus() {
    engine::SceneObject* button = skipButton.get();
    if (!button) return;
    Game* game = Game::instance();
    // Without a Game the button is hidden, not left as it was.
    button->SetActive(game && game->IsNextLevellocked());
}

void DisplayAds::WatchRewardedVideo() {
    if (AdsManager* ads = AdsManager::Instance.get()) {
        // The reward number is set before the ad is requested, so it is already in place when the
        // reward arrives.
        if (GlobalVaribles* g = ads->_globalVaribles.get()) g->rewardNumber = 1;
        ads->ShowRewardedAD(1);
    }
    Game* game = Game::instance();
    GameAnalyticsManager* analytics = GameAnalyticsManager::Instance.get();
    // Records the click, not a watched video: the event goes out even when there is no ad manager.
    // On level 12 the name ends in "_SkipLevel_Clicked_12".
    if (analytics && game)
        analytics->SendCustomeEvent(ModeText(game->CurrentMode) + "_SkipLevel_Clicked_" +
                                    std::to_string(game->CurrentLevelNumber));
}
