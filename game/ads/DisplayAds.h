#pragma once
// Asks the ad manager for ads on behalf of a screen or panel: banners when the panel starts (by
// adsStatus, after delayAtStart seconds of game time for the showing ones), counted interstitials on
// panel buttons, the skip-level rewarded video, and whether the skip button shows (checked again each
// time the panel opens, since the level it would skip may have changed meanwhile).

#include "game/ads/AdsStatus.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
template <class T>
class Schema;
class SceneObject;
}  // namespace engine

class DisplayAds : public engine::Component {
public:
    AdsStatus adsStatus = AdsStatus::NONE;
    float delayAtStart = 0;
    engine::Ref<engine::SceneObject> skipButton;

    static void Describe(engine::Schema<DisplayAds>& s);

    void ShowBanner();
    void HideBanner();
    void ShowBannerTop();
    void HideBannerTop();
    void ShowInterstitialOnComplete();
    void ShowInterstitial();
    void SkipButtonStatus();
    void WatchRewardedVideo();

protected:
    void OnEnable() override;
    void Start() override;

private:
    void CountedInterstitial();
};
