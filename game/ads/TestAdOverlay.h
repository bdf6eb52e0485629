#pragma once
// Draws what the stand-in ad and consent services put on screen, as clearly marked test ads: the
// banners that are up (at their positions and pixel sizes), the full-screen ad on show (its network,
// kind and placement, a countdown for videos, and a close button once it may be closed) and the
// consent form (accept or decline). Lives beside the ad manager, so it is kept across scene loads with
// it. Laid out like the game's screens (1280 x 720 reference, scaled with the window), so it reads the
// same from 640 x 360 to an upright phone.
//
// A full-screen ad or the form is a dialog that takes every input, as it does on a phone: the game's
// own actions read nothing while it is up, and the menus' actions (Submit, Cancel, Navigate: keys,
// gamepad, replays) work only its buttons, which hold the selection meanwhile. Submit presses the
// selected button (Close, Accept), Cancel closes the ad or declines; mouse and touch press the
// buttons. When it goes, the selection returns to where it was (or to what the screen below chose
// meanwhile). Without an event system the keys and pads are read directly: Enter or south closes or
// accepts, Escape or east closes or declines.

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
class Button;
class Image;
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
    // Whether the dialog holds the input now.
    bool modal() const { return m_modal; }
    engine::Button* closeButton() const { return m_closeButton.get(); }
    engine::Button* acceptButton() const { return m_acceptButton.get(); }
    engine::Button* declineButton() const { return m_declineButton.get(); }

protected:
    void OnCreate() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct BannerSlot {
        engine::Ref<engine::SceneObject> root;
        engine::Ref<engine::RectTransform> rect;
        engine::Ref<engine::Text> label;
        const engine::BannerView* shown = nullptr;
        float scale = 0;
    };
    void Build();
    void ReadKeys();
    void SetText(engine::Text* text, const std::string& value);
    void DrawBanners(float scale);
    void DrawFullScreen();
    // Takes the input and the selection for `target` (null: nothing may be pressed yet) while a
    // dialog is up, and gives both back when it goes.
    void HoldInput(bool dialog, engine::Button* target);
    void ReleaseInput();
    bool Owns(const engine::Button* button) const;

    engine::Ref<engine::Canvas> m_canvas;
    std::array<BannerSlot, k_bannerSlots> m_banners;
    engine::Ref<engine::SceneObject> m_full, m_close, m_consent;
    engine::Ref<engine::Text> m_fullTitle, m_fullKind, m_fullPlacement, m_countdown, m_hint, m_closeLabel;
    engine::Ref<engine::Button> m_closeButton, m_acceptButton, m_declineButton;
    // Where the selection goes back to when the dialog goes.
    engine::Ref<engine::Button> m_restore;
    std::vector<const engine::BannerView*> m_visible;
    bool m_modal = false;
    int m_shownSeconds = -1;
    uint32_t m_keysDown = 0;
    std::string m_none;
};
