#include "game/ads/TestAdOverlay.h"

#include "engine/assets/Schema.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/services/BannerView.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace {

const engine::Color k_panel{0.07f, 0.08f, 0.11f, 0.96f};
const engine::Color k_banner{0.16f, 0.18f, 0.24f, 1.f};
const engine::Color k_accent{1.f, 0.82f, 0.29f, 1.f};
const engine::Color k_buttonColor{0.25f, 0.55f, 0.95f, 1.f};

engine::SceneObject& Child(engine::SceneObject& parent, const char* name, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                           engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size) {
    engine::SceneObject& o = engine::Runtime::Current().CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = anchorMin;
    rect.anchorMax = anchorMax;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return o;
}

engine::Text& Label(engine::SceneObject& parent, const char* name, engine::Vector2 position, engine::Vector2 size,
                    float fontSize, engine::Color color, engine::FontStyle style = engine::FontStyle::Normal) {
    engine::SceneObject& o = Child(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    auto& text = o.AddComponent<engine::Text>();
    text.fontSize = fontSize;
    text.color = color;
    text.fontStyle = style;
    text.alignment = engine::TextAnchor::MiddleCenter;
    return text;
}

engine::Button& MakeButton(engine::SceneObject& parent, const char* name, const char* caption, engine::Vector2 position,
                           engine::Text** labelOut = nullptr) {
    engine::SceneObject& o = Child(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, {220, 64});
    o.AddComponent<engine::Image>().color = k_buttonColor;
    auto& button = o.AddComponent<engine::Button>();
    engine::Text& label = Label(o, "Label", {0, 0}, {220, 64}, 30, engine::Color::white(), engine::FontStyle::Bold);
    label.text = caption;
    if (labelOut) *labelOut = &label;
    return button;
}

void Place(engine::RectTransform& rect, engine::AdPosition position) {
    engine::Vector2 a{0.5f, 0.5f};
    switch (position) {
        case engine::AdPosition::Top: a = {0.5f, 1.f}; break;
        case engine::AdPosition::Bottom: a = {0.5f, 0.f}; break;
        case engine::AdPosition::TopLeft: a = {0.f, 1.f}; break;
        case engine::AdPosition::TopRight: a = {1.f, 1.f}; break;
        case engine::AdPosition::BottomLeft: a = {0.f, 0.f}; break;
        case engine::AdPosition::BottomRight: a = {1.f, 0.f}; break;
        case engine::AdPosition::Center: break;
    }
    rect.anchorMin = rect.anchorMax = rect.pivot = a;
    rect.anchoredPosition = {0, 0};
}

enum KeyBit : uint32_t { k_enter = 1, k_escape = 2, k_south = 4, k_east = 8 };

// Texts set every frame an ad is up are made once, so the frame allocates nothing.
const std::string k_forfeit = "Closing now forfeits the reward";
const std::string k_empty;
const std::string k_close = "Close";
const std::string k_skip = "Skip";

}  // namespace

void TestAdOverlay::Describe(engine::Schema<TestAdOverlay>& s) {
    s.Operation("CloseAd", &TestAdOverlay::CloseAd);
    s.Operation("AcceptConsent", &TestAdOverlay::AcceptConsent);
    s.Operation("DeclineConsent", &TestAdOverlay::DeclineConsent);
}

void TestAdOverlay::OnCreate() {
    m_visible.reserve(k_bannerSlots * 2);
    Build();
}

void TestAdOverlay::Build() {
    engine::SceneObject& root = engine::Runtime::Current().CreateObject("Test Ads", &sceneObject().transform());
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.sortingOrder = k_sortingOrder;
    canvas.referenceResolution = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    m_canvas.Reset(&canvas);

    for (std::size_t i = 0; i < k_bannerSlots; ++i) {
        engine::SceneObject& b = Child(root, "Test Banner", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {480, 75});
        b.AddComponent<engine::Image>().color = k_banner;
        engine::SceneObject& labelObject = Child(b, "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-8, -4});
        auto& label = labelObject.AddComponent<engine::Text>();
        label.fontSize = 20;
        label.color = k_accent;
        label.alignment = engine::TextAnchor::MiddleCenter;
        label.wrap = true;
        m_banners[i].root.Reset(&b);
        m_banners[i].rect.Reset(b.GetComponent<engine::RectTransform>());
        m_banners[i].label.Reset(&label);
        b.SetActive(false);
    }

    engine::SceneObject& full = Child(root, "Test Full-Screen Ad", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    full.AddComponent<engine::Image>().color = k_panel;
    m_fullTitle.Reset(&Label(full, "Title", {0, 170}, {1000, 90}, 64, k_accent, engine::FontStyle::Bold));
    m_fullInfo.Reset(&Label(full, "Info", {0, 90}, {1100, 50}, 30, engine::Color::white()));
    m_countdown.Reset(&Label(full, "Countdown", {0, 10}, {1000, 60}, 40, engine::Color::white(), engine::FontStyle::Bold));
    m_hint.Reset(&Label(full, "Hint", {0, -50}, {1000, 40}, 24, engine::Color{0.8f, 0.8f, 0.85f, 1.f}));
    engine::Text* closeLabel = nullptr;
    engine::Button& close = MakeButton(full, "Close", "Close", {0, -140}, &closeLabel);
    close.onClick.AddListener(*this, [this] { CloseAd(); });
    m_close.Reset(&close.sceneObject());
    m_closeLabel.Reset(closeLabel);
    m_full.Reset(&full);
    full.SetActive(false);

    engine::SceneObject& consent = Child(root, "Test Consent Form", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    consent.AddComponent<engine::Image>().color = k_panel;
    Label(consent, "Title", {0, 160}, {1000, 80}, 52, k_accent, engine::FontStyle::Bold).text = "TEST CONSENT FORM";
    Label(consent, "Body", {0, 60}, {1000, 100}, 28, engine::Color::white()).text =
        "May this game use your data for analytics and personalised ads?";
    MakeButton(consent, "Accept", "Accept", {-140, -100}).onClick.AddListener(*this, [this] { AcceptConsent(); });
    MakeButton(consent, "Decline", "Decline", {140, -100}).onClick.AddListener(*this, [this] { DeclineConsent(); });
    m_consent.Reset(&consent);
    consent.SetActive(false);
}

void TestAdOverlay::SetText(engine::Text* text, const std::string& value) {
    if (text && text->text != value) text->text = value;
}

void TestAdOverlay::CloseAd() {
    if (engine::ServiceHub* hub = engine::ServiceHub::TryGet()) hub->screen().Close(hub->now());
}

void TestAdOverlay::AcceptConsent() {
    if (engine::ServiceHub* hub = engine::ServiceHub::TryGet()) hub->screen().AnswerConsent(true);
}

void TestAdOverlay::DeclineConsent() {
    if (engine::ServiceHub* hub = engine::ServiceHub::TryGet()) hub->screen().AnswerConsent(false);
}

void TestAdOverlay::ReadKeys() {
    engine::InputSystem* input = engine::InputSystem::TryGet();
    if (!input) return;
    uint32_t down = 0;
    const engine::Keyboard& keys = input->keyboard();
    if (keys.IsDown(engine::Key::Enter) || keys.IsDown(engine::Key::NumpadEnter)) down |= k_enter;
    if (keys.IsDown(engine::Key::Escape)) down |= k_escape;
    for (int i = 0; i < engine::InputSystem::k_maxGamepads; ++i) {
        const engine::Gamepad& pad = input->gamepad(i);
        if (!pad.connected()) continue;
        if (pad.button(engine::GamepadButton::South).down) down |= k_south;
        if (pad.button(engine::GamepadButton::East).down) down |= k_east;
    }
    const uint32_t pressed = down & ~m_keysDown;
    m_keysDown = down;
    if (!pressed) return;
    engine::ServiceHub* hub = engine::ServiceHub::TryGet();
    if (!hub) return;
    if (hub->screen().consentFormShowing()) {
        if (pressed & (k_enter | k_south)) AcceptConsent();
        else if (pressed & (k_escape | k_east)) DeclineConsent();
        return;
    }
    if (hub->screen().fullScreenShowing()) CloseAd();
}

void TestAdOverlay::LateUpdate() {
    engine::ServiceHub* hub = engine::ServiceHub::TryGet();
    engine::Canvas* canvas = m_canvas.get();
    if (!canvas) return;
    const engine::Vector2 screen{static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    if (canvas->referenceResolution.x != screen.x || canvas->referenceResolution.y != screen.y)
        canvas->referenceResolution = screen;
    ReadKeys();
    if (!hub) {
        m_visible.clear();
    } else {
        hub->screen().VisibleBanners(m_visible);
    }

    for (std::size_t i = 0; i < k_bannerSlots; ++i) {
        BannerSlot& slot = m_banners[i];
        engine::SceneObject* root = slot.root.get();
        if (!root) continue;
        const engine::BannerView* banner = i < m_visible.size() ? m_visible[i] : nullptr;
        if (!banner) {
            if (root->activeSelf()) root->SetActive(false);
            slot.shown = nullptr;
            continue;
        }
        if (slot.shown != banner) {
            slot.shown = banner;
            if (engine::RectTransform* rect = slot.rect.get()) {
                Place(*rect, banner->position());
                rect->sizeDelta = {banner->GetWidthInPixels(), banner->GetHeightInPixels()};
            }
            SetText(slot.label.get(), "TEST AD  banner  " + banner->adUnitId());
        }
        if (!root->activeSelf()) root->SetActive(true);
    }

    const engine::FullScreenView* view = hub ? hub->screen().fullScreen() : nullptr;
    engine::SceneObject* full = m_full.get();
    if (full) {
        if (!view) {
            if (full->activeSelf()) full->SetActive(false);
            m_shownSeconds = -1;
        } else {
            const double now = hub->now();
            if (!full->activeSelf()) {
                full->SetActive(true);
                SetText(m_fullTitle.get(), "TEST AD");
                SetText(m_fullInfo.get(), view->network + "  " + view->kind + "  " + view->placement);
                m_shownSeconds = -1;
            }
            const double remaining = hub->screen().Remaining(now);
            const int seconds = static_cast<int>(std::ceil(remaining));
            if (seconds != m_shownSeconds) {
                m_shownSeconds = seconds;
                if (view->duration <= 0) SetText(m_countdown.get(), k_empty);
                else if (seconds > 0) SetText(m_countdown.get(), (view->rewarded ? "Reward in " : "Video ends in ") + std::to_string(seconds) + " s");
                else SetText(m_countdown.get(), view->rewarded ? "Reward earned" : "Video finished");
            }
            const bool closable = hub->screen().CanClose(now);
            const bool early = closable && view->duration > 0 && !hub->screen().videoEnded();
            SetText(m_hint.get(), early && view->rewarded ? k_forfeit : k_empty);
            SetText(m_closeLabel.get(), early ? k_skip : k_close);
            if (engine::SceneObject* close = m_close.get(); close && close->activeSelf() != closable) close->SetActive(closable);
        }
    }

    engine::SceneObject* consent = m_consent.get();
    const bool form = hub && hub->screen().consentFormShowing();
    if (consent && consent->activeSelf() != form) consent->SetActive(form);
}

bool TestAdOverlay::fullScreenVisible() const { return m_full && m_full->activeSelf(); }
bool TestAdOverlay::closeButtonVisible() const { return fullScreenVisible() && m_close && m_close->activeSelf(); }
bool TestAdOverlay::consentVisible() const { return m_consent && m_consent->activeSelf(); }

int TestAdOverlay::bannersVisible() const {
    int n = 0;
    for (const BannerSlot& slot : m_banners)
        if (slot.root && slot.root->activeSelf()) ++n;
    return n;
}

const std::string& TestAdOverlay::countdownText() const { return m_countdown ? m_countdown->text : m_none; }
const std::string& TestAdOverlay::fullScreenTitle() const { return m_fullInfo ? m_fullInfo->text : m_none; }
