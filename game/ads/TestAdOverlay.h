#pragma once
// Draws what the stand-in ad and consent services put on screen, as clearly marked test ads: the
// banners that are up (at their positions and pixel sizes), the full-screen ad on show (its network,
// kind and placement, a countdown for videos, and a close button once it may be closed) and the
// consent form (accept or decline). Works by mouse and touch (the buttons), keyboard (Enter or
// Escape closes an ad; Enter accepts and Escape declines the form) and gamepad (south and east in the
// same roles). Lives beside the ad manager, so it is kept across scene loads with it.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
template <class T>
class Schema;
class SceneObject;
class RectTransform;
class Text;
class Canvas;
class BannerView;
}  // namespace engine

class TestAdOverlay : public engine::Component {
public:
    static constexpr int k_sortingOrder = 1000;
    static constexpr std::size_t k_bannerSlots = 4;

    static void Describe(engine::Schema<TestAdOverlay>& s);

    // The viewer's answers, as the buttons and keys give them.
    void CloseAd();
    void AcceptConsent();
    void DeclineConsent();

    // For tests and pictures: what is drawn now.
    bool fullScreenVisible() const;
    bool closeButtonVisible() const;
    bool consentVisible() const;
    int bannersVisible() const;
    const std::string& countdownText() const;
    const std::string& fullScreenTitle() const;

protected:
    void OnCreate() override;
    void LateUpdate() override;

private:
    struct BannerSlot {
        engine::Ref<engine::SceneObject> root;
        engine::Ref<engine::RectTransform> rect;
        engine::Ref<engine::Text> label;
        const engine::BannerView* shown = nullptr;
    };
    void Build();
    void ReadKeys();
    void SetText(engine::Text* text, const std::string& value);

    engine::Ref<engine::Canvas> m_canvas;
    std::array<BannerSlot, k_bannerSlots> m_banners;
    engine::Ref<engine::SceneObject> m_full, m_close, m_consent;
    engine::Ref<engine::Text> m_fullTitle, m_fullInfo, m_countdown, m_hint, m_closeLabel;
    std::vector<const engine::BannerView*> m_visible;
    int m_shownSeconds = -1;
    uint32_t m_keysDown = 0;
    std::string m_none;
};
