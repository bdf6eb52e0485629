/*
 * Builds the whole overlay once, hidden, then in every LateUpdate copies the ad service's state
 * onto it. Data runs one way: the service hub's screen says which banners, full-screen ad and
 * consent form are up, and the draw methods switch objects on or off and rewrite what changed.
 * Answers go the other way, from buttons or keys through CloseAd, AcceptConsent and DeclineConsent
 * to the hub, and show up when the state is next read. The full-screen ad and the form also mute
 * the game's input and hold the selection until both are gone.
 */
#include "game/ads/TestAdOverlay.h"

#include "engine/assets/Schema.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/services/BannerView.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace {

// Not quite opaque: at an alpha of 0.94, about 6% of the game still shows through.
const engine::Color k_dim{0.03f, 0.04f, 0.06f, 0.94f};
const engine::Color k_box{0.11f, 0.13f, 0.18f, 1.f};
const engine::Color k_banner{0.16f, 0.18f, 0.24f, 1.f};
const engine::Color k_accent{1.f, 0.82f, 0.29f, 1.f};
const engine::Color k_muted{0.78f, 0.8f, 0.86f, 1.f};
const engine::Color k_buttonColor{0.25f, 0.55f, 0.95f, 1.f};
const engine::Color k_secondaryColor{0.33f, 0.38f, 0.47f, 1.f};

// The box every dialog sits in: narrow enough for an upright phone's 720 units.
const engine::Vector2 k_boxSize{640, 470};
const engine::Vector2 k_buttonSize{260, 68};

// Every object of the overlay except its root canvas is made here, as a child of `parent`. With
// equal anchors `size` is the object's own size; with anchors {0,0} to {1,1} it is added to the
// parent's size, so {0,0} fills the parent.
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

engine::SceneObject& Centred(engine::SceneObject& parent, const char* name, engine::Vector2 position, engine::Vector2 size) {
    return Child(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

engine::Text& Label(engine::SceneObject& parent, const char* name, engine::Vector2 position, engine::Vector2 size,
                    float fontSize, engine::Color color, engine::FontStyle style = engine::FontStyle::Normal) {
    auto& text = Centred(parent, name, position, size).AddComponent<engine::Text>();
    text.fontSize = fontSize;
    text.color = color;
    text.fontStyle = style;
    text.alignment = engine::TextAnchor::MiddleCenter;
    text.wrap = true;
    return text;
}

// A dimmed full-screen layer that takes every pointer press, with the dialog's box in its middle.
engine::SceneObject& Dialog(engine::SceneObject& root, const char* name, engine::SceneObject*& box) {
    engine::SceneObject& layer = Child(root, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    layer.AddComponent<engine::Image>().color = k_dim;
    box = &Centred(layer, "Box", {0, 0}, k_boxSize);
    box->AddComponent<engine::Image>().color = k_box;
    return layer;
}

// Gives the button an image and a centred caption of the same size. `labelOut` hands back the
// caption for a button whose words change later; callers with a fixed caption leave it out.
engine::Button& MakeButton(engine::SceneObject& parent, const char* name, const char* caption, engine::Vector2 position,
                           engine::Color color, engine::Text** labelOut = nullptr) {
    engine::SceneObject& o = Centred(parent, name, position, k_buttonSize);
    o.AddComponent<engine::Image>().color = color;
    auto& button = o.AddComponent<engine::Button>();
    engine::Text& label = Label(o, "Label", {0, 0}, k_buttonSize, 30, engine::Color::white(), engine::FontStyle::Bold);
    label.text = caption;
    if (labelOut) *labelOut = &label;
    return button;
}

// Uses one point as both anchors and as the pivot, so the banner's own corner or edge sits on the
// matching one of the canvas with no offset. TopRight gives {1,1}: the banner's top right corner
// lies in the canvas's top right corner, whatever its size.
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

// One bit for each kind of press, so that a frame's state fits one mask and new presses fall out
// of a single bit operation.
enum KeyBit : uint32_t { k_enter = 1, k_escape = 2, k_south = 4, k_east = 8 };

// Texts set every frame an ad is up are made once, so the frame allocates nothing.
const std::string k_forfeit = "Closing now forfeits the reward";
const std::string k_wait = "The close button comes in a moment";
const std::string k_empty;
const std::string k_close = "Close";
const std::string k_skip = "Skip";

}  // namespace

void TestAdOverlay::Describe(engine::Schema<TestAdOverlay>& s) {
    s.Operation("CloseAd", &TestAdOverlay::CloseAd);
    s.Operation("AcceptConsent", &TestAdOverlay::AcceptConsent);
    s.Operation("DeclineConsent", &TestAdOverlay::DeclineConsent);
}

// Room for twice the slots, eight pointers, is set aside up front, so that refilling the list each
// frame need not allocate for up to eight banners.
void TestAdOverlay::OnCreate() {
    m_visible.reserve(k_bannerSlots * 2);
    Build();
}

// Makes every object once and leaves the banners and both dialogs inactive. The rest of the class
// only toggles and rewrites them through the refs stored here, so anything added that changes
// later needs its ref kept too.
void TestAdOverlay::Build() {
    engine::SceneObject& root = engine::Runtime::Current().CreateObject("Test Ads", &sceneObject().transform());
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.sortingOrder = k_sortingOrder;
    canvas.referenceResolution = {1280, 720};
    canvas.matchWidthOrHeight = 0.5f;
    m_canvas.Reset(&canvas);

    for (std::size_t i = 0; i < k_bannerSlots; ++i) {
        engine::SceneObject& b = Child(root, "Test Banner", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {480, 75});
        b.AddComponent<engine::Image>().color = k_banner;
        // Stretched over the banner and 8 units narrower and 4 shorter than it, so the text
        // follows when DrawBanners resizes the banner: 480 x 75 leaves 472 x 71.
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

    engine::SceneObject* box = nullptr;
    engine::SceneObject& full = Dialog(root, "Test Full-Screen Ad", box);
    m_fullTitle.Reset(&Label(*box, "Title", {0, 175}, {600, 80}, 60, k_accent, engine::FontStyle::Bold));
    m_fullTitle->text = "TEST AD";
    m_fullKind.Reset(&Label(*box, "Kind", {0, 108}, {600, 44}, 30, engine::Color::white()));
    m_fullPlacement.Reset(&Label(*box, "Placement", {0, 66}, {600, 34}, 22, k_muted));
    m_countdown.Reset(&Label(*box, "Countdown", {0, 0}, {600, 60}, 40, engine::Color::white(), engine::FontStyle::Bold));
    m_hint.Reset(&Label(*box, "Hint", {0, -58}, {600, 36}, 22, k_muted));
    engine::Text* closeLabel = nullptr;
    // The caption's text is kept because DrawFullScreen switches it between Skip and Close.
    engine::Button& close = MakeButton(*box, "Close", "Close", {0, -160}, k_buttonColor, &closeLabel);
    close.cancel = true;
    close.onClick.AddListener(*this, [this] { CloseAd(); });
    m_closeButton.Reset(&close);
    m_close.Reset(&close.sceneObject());
    m_closeLabel.Reset(closeLabel);
    m_full.Reset(&full);
    full.SetActive(false);

    // `box` is pointed at the new dialog's box here, so the labels and buttons below belong to the
    // form; those above went into the ad's box.
    engine::SceneObject& consent = Dialog(root, "Test Consent Form", box);
    Label(*box, "Title", {0, 170}, {600, 70}, 46, k_accent, engine::FontStyle::Bold).text = "TEST CONSENT FORM";
    Label(*box, "Body", {0, 50}, {580, 150}, 28, engine::Color::white()).text =
        "May this game use your data for analytics and personalised ads?";
    Label(*box, "Note", {0, -50}, {580, 40}, 24, k_muted).text = "You can play either way.";
    // The two buttons are 260 wide and centred at -150 and 150, so they span -280 to -20 and 20 to
    // 280: 40 units lie between them, and both stay inside the box's 320 on each side.
    engine::Button& accept = MakeButton(*box, "Accept", "Accept", {-150, -150}, k_buttonColor);
    accept.onClick.AddListener(*this, [this] { AcceptConsent(); });
    engine::Button& decline = MakeButton(*box, "Decline", "Decline", {150, -150}, k_secondaryColor);
    decline.cancel = true;
    decline.onClick.AddListener(*this, [this] { DeclineConsent(); });
    m_acceptButton.Reset(&accept);
    m_declineButton.Reset(&decline);
    m_consent.Reset(&consent);
    consent.SetActive(false);
}

// Assigns only on a difference, so callers may pass the same value every frame without touching
// the text. A null text is skipped, which lets callers pass a ref's get() directly.
void TestAdOverlay::SetText(engine::Text* text, const std::string& value) {
    if (text && text->text != value) text->text = value;
}

// Only tells the service, with the hub's clock as the time of closing. The dialog itself is hidden
// by DrawFullScreen once the service no longer reports an ad. Without a hub nothing happens.
void TestAdOverlay::CloseAd() {
    if (engine::ServiceHub* hub = engine::ServiceHub::TryGet()) hub->screen().Close(hub->now());
}

void TestAdOverlay::AcceptConsent() {
    if (engine::ServiceHub* hub = engine::ServiceHub::TryGet()) hub->screen().AnswerConsent(true);
}

void TestAdOverlay::DeclineConsent() {
    if (engine::ServiceHub* hub = engine::ServiceHub::TryGet()) hub->screen().AnswerConsent(false);
}

// Gathers the keyboard and all connected pads into one mask and acts only on bits that were not
// set at the last call, so a held key answers once.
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
    // With Enter held before (1) and Enter and south down now (5), only south (4) is new. The mask
    // is stored before the early returns below, so that a press made with no dialog up does not
    // count as new when one appears.
    const uint32_t pressed = down & ~m_keysDown;
    m_keysDown = down;
    if (!pressed) return;
    engine::ServiceHub* hub = engine::ServiceHub::TryGet();
    if (!hub) return;
    // The form comes first and returns, so one press cannot both answer it and close an ad. If
    // accept and decline are pressed in the same frame, accept wins.
    if (hub->screen().consentFormShowing()) {
        if (pressed & (k_enter | k_south)) AcceptConsent();
        else if (pressed & (k_escape | k_east)) DeclineConsent();
        return;
    }
    // Any of the four presses closes an ad, since it has only the one button.
    if (hub->screen().fullScreenShowing()) CloseAd();
}

// The order matters: keys are read first, so their answer can already show in this frame, and the
// dialogs are switched before HoldInput, because its target is chosen from what is active now.
void TestAdOverlay::LateUpdate() {
    engine::ServiceHub* hub = engine::ServiceHub::TryGet();
    engine::Canvas* canvas = m_canvas.get();
    if (!canvas) return;
    // With an event system the dialog's buttons take the menus' actions; without one, the devices.
    if (!engine::EventSystem::current()) ReadKeys();
    if (!hub) m_visible.clear();
    else hub->screen().VisibleBanners(m_visible);
    DrawBanners(canvas->scaleFactor());
    DrawFullScreen();

    engine::SceneObject* consent = m_consent.get();
    const bool form = hub && hub->screen().consentFormShowing();
    if (consent && consent->activeSelf() != form) consent->SetActive(form);

    // The form's Accept goes before the ad's Close when both are up. An ad that may not be closed
    // yet gives null, which holds the input with nothing to press.
    engine::Button* target = form ? m_acceptButton.get() : closeButtonVisible() ? m_closeButton.get() : nullptr;
    HoldInput(form || fullScreenVisible(), target);
}

// Slot i shows the i-th visible banner; those beyond the four slots are not drawn. Size and text
// are redone only when the slot's banner or the canvas scale changes.
void TestAdOverlay::DrawBanners(float scale) {
    for (std::size_t i = 0; i < k_bannerSlots; ++i) {
        BannerSlot& slot = m_banners[i];
        engine::SceneObject* root = slot.root.get();
        if (!root) continue;
        const engine::BannerView* banner = i < m_visible.size() ? m_visible[i] : nullptr;
        if (!banner) {
            if (root->activeSelf()) root->SetActive(false);
            // Forgetting the banner makes the slot lay itself out afresh when one comes back, even
            // the same one.
            slot.shown = nullptr;
            continue;
        }
        if (slot.shown != banner || slot.scale != scale) {
            // Banners come in screen pixels; the canvas is in reference units.
            const float s = scale > 0 ? scale : 1.f;
            // A banner of 960 x 150 pixels at scale 2 becomes 480 x 75 units, with a font of 22.5
            // below. A scale of zero or less counts as 1, so the division is always defined.
            const engine::Vector2 size{banner->GetWidthInPixels() / s, banner->GetHeightInPixels() / s};
            if (engine::RectTransform* rect = slot.rect.get()) {
                Place(*rect, banner->position());
                rect->sizeDelta = size;
            }
            if (engine::Text* label = slot.label.get()) label->fontSize = size.y * 0.3f;
            if (slot.shown != banner) SetText(slot.label.get(), "TEST AD  banner\n" + banner->adUnitId());
            slot.shown = banner;
            slot.scale = scale;
        }
        if (!root->activeSelf()) root->SetActive(true);
    }
}

void TestAdOverlay::DrawFullScreen() {
    engine::ServiceHub* hub = engine::ServiceHub::TryGet();
    const engine::FullScreenView* view = hub ? hub->screen().fullScreen() : nullptr;
    engine::SceneObject* full = m_full.get();
    if (!full) return;
    if (!view) {
        if (full->activeSelf()) full->SetActive(false);
        m_shownSeconds = -1;
        return;
    }
    const double now = hub->now();
    // The layer's own active flag marks the first frame of an ad. The -1 makes the countdown below
    // be written then, as a remaining time of zero or more never rounds up to it.
    if (!full->activeSelf()) {
        full->SetActive(true);
        SetText(m_fullKind.get(), view->network + "  " + view->kind);
        SetText(m_fullPlacement.get(), view->placement);
        m_shownSeconds = -1;
    }
    const double remaining = hub->screen().Remaining(now);
    // Rounded up, so 4.2 s left reads 5 and the finished text waits until nothing is left. The
    // string is built only when this whole number changes.
    const int seconds = static_cast<int>(std::ceil(remaining));
    if (seconds != m_shownSeconds) {
        m_shownSeconds = seconds;
        if (view->duration <= 0) SetText(m_countdown.get(), k_empty);
        else if (seconds > 0) SetText(m_countdown.get(), (view->rewarded ? "Reward in " : "Video ends in ") + std::to_string(seconds) + " s");
        else SetText(m_countdown.get(), view->rewarded ? "Reward earned" : "Video finished");
    }
    const bool closable = hub->screen().CanClose(now);
    // True while a video can be closed before its end. The button then reads Skip, and a rewarded
    // ad warns that the reward is lost.
    const bool early = closable && view->duration > 0 && !hub->screen().videoEnded();
    SetText(m_hint.get(), !closable ? k_wait : early && view->rewarded ? k_forfeit : k_empty);
    SetText(m_closeLabel.get(), early ? k_skip : k_close);
    if (engine::SceneObject* close = m_close.get(); close && close->activeSelf() != closable) close->SetActive(closable);
}

bool TestAdOverlay::Owns(const engine::Button* button) const {
    return button && (button == m_closeButton.get() || button == m_acceptButton.get() || button == m_declineButton.get());
}

// Called every frame, so that the muting follows the target: once Close appears, the menus'
// actions come back for it. The first frame of a dialog clears the old place to return to.
void TestAdOverlay::HoldInput(bool dialog, engine::Button* target) {
    if (!dialog) {
        if (m_modal) ReleaseInput();
        return;
    }
    engine::EventSystem* events = engine::EventSystem::current();
    if (!m_modal) {
        m_modal = true;
        m_restore.Reset(nullptr);
    }
    // The menus' actions only once there is something to press; the game's never.
    engine::InputSystem::Get().MuteAllBut(events && target ? events->actions.get() : nullptr);
    if (!events) return;
    engine::Button* selected = events->selected();
    // A screen below may pick its own selection meanwhile (a list rebuilt, a scene loaded): that is
    // where the selection goes back to.
    if (selected && !Owns(selected)) m_restore.Reset(selected);
    // Takes the selection when it is empty, outside the dialogs, or on a dialog button that can no
    // longer be navigated to. Otherwise it stays, so the player can move between Accept and
    // Decline.
    if (target && (!Owns(selected) || !selected->IsNavigable())) events->SetSelected(target);
}

// A usable selection outside the dialogs is left alone. Otherwise it goes to the remembered button
// if that can still be navigated to, or else to the event system's default.
void TestAdOverlay::ReleaseInput() {
    m_modal = false;
    if (engine::InputSystem* input = engine::InputSystem::TryGet()) input->Unmute();
    if (engine::EventSystem* events = engine::EventSystem::current()) {
        engine::Button* selected = events->selected();
        if (!selected || Owns(selected) || !selected->IsNavigable()) {
            engine::Button* back = m_restore.get();
            events->SetSelected(back && back->IsNavigable() ? back : events->DefaultSelectable());
        }
    }
    m_restore.Reset(nullptr);
}

// No LateUpdate follows to let go of the input, so a dialog still up must give it back here.
void TestAdOverlay::OnDisable() {
    if (m_modal) ReleaseInput();
}

bool TestAdOverlay::fullScreenVisible() const { return m_full && m_full->activeSelf(); }
// Asks for the ad's layer too, because hiding the layer leaves the Close button's own flag as it
// was.
bool TestAdOverlay::closeButtonVisible() const { return fullScreenVisible() && m_close && m_close->activeSelf(); }
bool TestAdOverlay::consentVisible() const { return m_consent && m_consent->activeSelf(); }

int TestAdOverlay::bannersVisible() const {
    int n = 0;
    for (const BannerSlot& slot : m_banners)
        if (slot.root && slot.root->activeSelf()) ++n;
    return n;
}

// Returns a reference, so a missing text needs a string that outlives the call: the empty member
// `m_none`.
const std::string& TestAdOverlay::countdownText() const { return m_countdown ? m_countdown->text : m_none; }
// This is the line with the network and kind, not the fixed heading.
const std::string& TestAdOverlay::fullScreenTitle() const { return m_fullKind ? m_fullKind->text : m_none; }
