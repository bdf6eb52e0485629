// Keyboard and gamepad use of the UI (selection, moves with repeat, submit, cancel), canvas groups,
// scroll views, on-screen touch controls, and clicks in replays.

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace engine;

// One frame at 60 per second. The frame counts in the tests convert with it: 30 frames are half a
// second.
constexpr double k_dt = 1.0 / 60.0;

// Binds the three action names to the arrow keys, Enter and Escape, which the tests press through
// the keyboard.
const char* k_actions = R"({"type": "InputActions", "actions": [
  {"name": "Navigate", "kind": "Value2D", "bindings": [{"composite": "keys", "up": "Up", "down": "Down", "left": "Left", "right": "Right"}]},
  {"name": "Submit", "kind": "Button", "bindings": [{"key": "Enter"}]},
  {"name": "Cancel", "kind": "Button", "bindings": [{"key": "Escape"}]}]})";

// A 1280 x 720 screen canvas with a grid of buttons named by row and column, and an event system.
struct Screen2D {
    Runtime rt;
    std::unique_ptr<InputActionAsset> actions;
    EventSystem* events = nullptr;
    SceneObject* canvas = nullptr;
    std::map<std::string, Button*> buttons;
    // Counts by button name. Reading a name that was never clicked yields 0, so a test can check
    // for no click directly.
    std::map<std::string, int> clicks;

    Screen2D() {
        // Set before the canvas exists, as the tests work with positions on a screen of this size.
        Screen::SetSize(1280, 720);
        std::vector<AssetError> errors;
        actions = InputActionAsset::Parse(k_actions, "ui.json", errors);
        canvas = &rt.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        SceneObject& es = rt.CreateObject("Events");
        // The object is switched off while the component is added, so that the actions are already
        // assigned when the event system becomes active.
        es.SetActive(false);
        events = &es.AddComponent<EventSystem>();
        events->actions.Reset(actions.get());
        es.SetActive(true);
    }
    // The time scale is global and one test sets it to 0. Restoring it here also covers a test
    // that stops early.
    ~Screen2D() { Time::SetTimeScale(1); }

    // Adds a 120 x 60 button under the given parent, or under the main canvas without one.
    // Positions count from the centre with y upwards: x 400 lands at 640 + 400 = 1040 on the
    // screen. The listener keeps a pointer to this fixture, so the fixture must not be moved or
    // copied once it has buttons. Names must be unique, since a second button of the same name
    // replaces the first in the map.
    Button* Add(const std::string& name, Vector2 position, SceneObject* parent = nullptr) {
        SceneObject& o = rt.CreateObject(name, &(parent ? *parent : *canvas).transform());
        auto& r = o.AddComponent<RectTransform>();
        r.anchoredPosition = position;
        r.sizeDelta = {120, 60};
        o.AddComponent<Image>();
        Button& b = o.AddComponent<Button>();
        b.onClick.AddListener([this, name] { ++clicks[name]; });
        buttons[name] = &b;
        return &b;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    void Key(engine::Key k, bool down) { InputSystem::Get().keyboard().SetKey(k, down); }
    // Takes two frames: one sees the key down, the other sees it up. Without the second, two taps
    // of the same key in a row would look like one long hold.
    void Tap(engine::Key k) {
        Key(k, true);
        Frames(1);
        Key(k, false);
        Frames(1);
    }
    // Returns an empty string when nothing is selected, and also when the selected button was not
    // made by Add.
    std::string Selected() const {
        for (auto& [name, b] : buttons)
            if (events->selected() == b) return name;
        return "";
    }
};

TEST(EventSystem, ArrowsMoveToTheNearestButtonThatWayAndSubmitClicksIt) {
    Screen2D s;
    // a b c
    // d   e
    s.Add("a", {-200, 100});
    s.Add("b", {0, 100});
    s.Add("c", {200, 100});
    s.Add("d", {-200, -100});
    s.Add("e", {200, -100});
    s.Frames(1);
    // Nothing is selected yet, so this press picks a starting button and does not move on from it.
    s.Tap(Key::Right);
    EXPECT_EQ(s.Selected(), "a") << "the first move selects the top left button";
    s.Tap(Key::Right);
    EXPECT_EQ(s.Selected(), "b");
    s.Tap(Key::Down);
    // d and e lie equally far from b, 200 to either side and 200 down, so the test leaves open
    // which of them is chosen.
    EXPECT_NE(s.Selected(), "b") << "down from the middle goes to a button below";
    s.Tap(Key::Up);
    // Two steps right reach c from either branch. From d the way leads up to a, then b, then c.
    // From e it leads up to c, where further presses change nothing.
    s.Tap(Key::Right);
    s.Tap(Key::Right);
    EXPECT_EQ(s.Selected(), "c") << "stays at the edge";
    s.Tap(Key::Down);
    EXPECT_EQ(s.Selected(), "e");
    s.Tap(Key::Enter);
    EXPECT_EQ(s.clicks["e"], 1);

    // Explicit links win; a button with navigation None is never reached.
    s.buttons["e"]->navigation = Navigation::Explicit;
    s.buttons["e"]->selectOnLeft.Reset(s.buttons["a"]);
    s.buttons["d"]->navigation = Navigation::None;
    // The static query gives the target without moving the selection. The key press after it must
    // follow the same link.
    EXPECT_EQ(EventSystem::FindSelectable(*s.buttons["e"], MoveDirection::Left), s.buttons["a"]);
    s.Tap(Key::Left);
    EXPECT_EQ(s.Selected(), "a");
    // d lies straight below a but is excluded, so the search has to accept e, 400 to the right and
    // 200 down.
    s.Tap(Key::Down);
    EXPECT_EQ(s.Selected(), "e") << "d takes no selection: the next button down that way is e";
}

TEST(EventSystem, AHeldDirectionRepeatsAfterTheDelayThenAtTheRate) {
    Screen2D s;
    // Ten buttons side by side from x -540 to 540. They touch without overlapping, so each move
    // right has one clear neighbour.
    for (int i = 0; i < 10; ++i) s.Add("b" + std::to_string(i), {-540.f + 120.f * i, 0});
    // Starting from a set selection makes the first press a real move instead of the choice of a
    // starting button.
    s.events->SetSelected(s.buttons["b0"]);
    s.Key(Key::Right, true);
    s.Frames(1);
    EXPECT_EQ(s.Selected(), "b1") << "at once";
    // The press was handled in the frame before, so 28 / 60 = 0.467 s have passed since then,
    // short of the 0.5 s delay.
    s.Frames(28);  // 0.48 s
    EXPECT_EQ(s.Selected(), "b1");
    // Now 31 / 60 = 0.517 s after the press, so the first repeat has happened.
    s.Frames(3);  // past 0.5 s
    EXPECT_EQ(s.Selected(), "b2");
    // Now 38 / 60 = 0.633 s after the press. The second repeat, due at 0.6 s, has happened and the
    // third, due at 0.7 s, has not.
    s.Frames(7);  // 0.1 s later
    EXPECT_EQ(s.Selected(), "b3");
    s.Key(Key::Right, false);
    s.Frames(30);
    EXPECT_EQ(s.Selected(), "b3") << "a release stops it";

    // Paused games still have menus: the repeat follows real time.
    Time::SetTimeScale(0);
    s.Key(Key::Left, true);
    s.Frames(1);
    EXPECT_EQ(s.Selected(), "b2");
    // At 32 / 60 = 0.533 s one repeat is due and the next is not, so the selection moves by
    // exactly one. With scaled time it would stay on b2, because no scaled time passes.
    s.Frames(32);
    EXPECT_EQ(s.Selected(), "b1");
}

TEST(EventSystem, CancelPressesTheTopmostLayersCancelButtonAndOnlyThatLayerNavigates) {
    Screen2D s;
    // The flag marks the button that the Cancel action presses. Both layers get one, so the test
    // can tell which layer answered.
    s.Add("menu", {0, 0})->cancel = true;
    SceneObject& overlay = s.rt.CreateObject("Overlay");
    // Places the overlay above the first canvas, which keeps the default order.
    overlay.AddComponent<Canvas>().sortingOrder = 5;
    s.Add("ok", {0, 100}, &overlay);
    s.Add("back", {0, -100}, &overlay)->cancel = true;
    s.Frames(1);
    // Collects the buttons that navigation may reach. "menu" is visible and active but lies on the
    // lower layer, so it must be absent.
    std::vector<Button*> reachable;
    EventSystem::Selectables(reachable);
    EXPECT_EQ(reachable.size(), 2u) << "the overlay's two buttons";
    s.Tap(Key::Escape);
    EXPECT_EQ(s.clicks["back"], 1);
    EXPECT_EQ(s.clicks["menu"], 0);

    // The overlay gone, the screen below takes over.
    overlay.SetActive(false);
    // The same key now reaches the lower layer without any other setup, since the topmost layer is
    // looked up anew.
    s.Tap(Key::Escape);
    EXPECT_EQ(s.clicks["menu"], 1);

    // A group that turns interaction off keeps its buttons from both the selection and the pointer.
    overlay.SetActive(true);
    auto& group = overlay.AddComponent<CanvasGroup>();
    // Both flags matter here: one takes the group's buttons out of navigation, the other lets the
    // pointer pass through. The overlay stays active and on top, yet "menu" below becomes the only
    // reachable button.
    group.interactable = false;
    group.blocksRaycasts = false;
    // The vector still holds the two buttons from the first call. The size of 1 checked next shows
    // that the call replaces its content and does not append.
    EventSystem::Selectables(reachable);
    ASSERT_EQ(reachable.size(), 1u);
    EXPECT_EQ(reachable[0], s.buttons["menu"]);
    const Rect ok = s.buttons["ok"]->GetComponent<RectTransform>()->screenRect();
    // The click goes to the place where "ok" is drawn. "menu" lies lower and does not overlap that
    // point, so no other button takes the click.
    UiInput::Click(ok.center());
    EXPECT_EQ(s.clicks["ok"], 0);
}

// Pins down how far the ignore reaches: it belongs to the frame in which it is asked for. Here it
// is asked for between frames, so the press in the following frame still counts, and so does the
// next press after a release.
TEST(EventSystem, SubmitAndCancelWaitAFrameWhenAPanelOpensOnTheSameKey) {
    Screen2D s;
    s.Add("resume", {0, 0})->cancel = true;
    s.events->SetSelected(s.buttons["resume"]);
    s.Key(Key::Escape, true);
    s.events->IgnoreSubmitAndCancelThisFrame();
    // The frame is the next one: the ignore covers the frame it was asked in only.
    s.Frames(1);
    EXPECT_EQ(s.clicks["resume"], 1) << "asked before the frame: that frame's press still counts";
    // The key must be up for one frame, or the next press would be the same hold continued and
    // would not click again.
    s.Key(Key::Escape, false);
    s.Frames(1);
    s.Key(Key::Escape, true);
    s.Frames(1);
    EXPECT_EQ(s.clicks["resume"], 2);
}

TEST(EventSystem, AClickSelectsTheButtonAndEmptySpaceLetsGo) {
    Screen2D s;
    s.Add("a", {-200, 0});
    s.Add("b", {200, 0});
    // One frame runs before the rectangle is read for the click.
    s.Frames(1);
    const Rect b = s.buttons["b"]->GetComponent<RectTransform>()->screenRect();
    UiInput::Click(b.center());
    EXPECT_EQ(s.clicks["b"], 1);
    EXPECT_EQ(s.Selected(), "b");
    // A point near the corner of the screen, far from both buttons. The click hits nothing and
    // clears the selection.
    UiInput::Click({5, 5});
    EXPECT_EQ(s.events->selected(), nullptr);
}

TEST(ScrollRect, TheContentSlidesWithTheScrollbarAndHiddenCardsTakeNoPresses) {
    Screen2D s;
    SceneObject& view = s.rt.CreateObject("View", &s.canvas->transform());
    auto& vr = view.AddComponent<RectTransform>();
    vr.sizeDelta = {400, 200};
    auto& scroll = view.AddComponent<ScrollRect>();
    SceneObject& content = s.rt.CreateObject("Content", &view.transform());
    auto& cr = content.AddComponent<RectTransform>();
    // Both x anchors are 0, so sizeDelta.x is the content's own width, which the layout sets. The
    // y anchors run from 0 to 1, so the height follows the view.
    cr.anchorMin = {0, 0};
    cr.anchorMax = {0, 1};
    cr.sizeDelta = {0, 0};
    auto& layout = content.AddComponent<HorizontalLayoutGroup>();
    layout.spacing = 20;
    layout.padding = 20;
    for (int i = 0; i < 5; ++i) s.Add("card" + std::to_string(i), {0, 0}, &content);
    SceneObject& barObject = s.rt.CreateObject("Bar", &s.canvas->transform());
    barObject.AddComponent<RectTransform>();
    auto& bar = barObject.AddComponent<Scrollbar>();
    scroll.content.Reset(&cr);
    scroll.horizontalScrollbar.Reset(&bar);
    // Called directly so that the content's width can be checked before a frame has run.
    layout.Layout();
    // 5 cards of 120 with 4 gaps and 2 paddings of 20: 720 wide in a 400 wide view.
    EXPECT_NEAR(cr.sizeDelta.x, 720, 1e-3f);
    // The part of the content that does not fit: 720 - 400 = 320. This is also how far it can
    // slide.
    EXPECT_NEAR(scroll.overhang(), 320, 1e-3f);

    s.Frames(1);
    const float viewLeft = vr.screenRect().x;
    EXPECT_NEAR(s.buttons["card0"]->GetComponent<RectTransform>()->screenRect().x, viewLeft + 20, 0.5f);
    // card4 starts at 20 + 4 * 140 = 580 from the content's left edge, past the 400 wide view. It
    // has a position on the screen, but a press there must find nothing.
    EXPECT_EQ(UiInput::ButtonAt(s.buttons["card4"]->GetComponent<RectTransform>()->screenRect().center()), nullptr)
        << "outside the view";
    // card2 overhangs the view's right edge: only its part inside takes presses.
    const Rect card2 = s.buttons["card2"]->GetComponent<RectTransform>()->screenRect();
    const float viewRight = vr.screenRect().x + vr.screenRect().width;
    // card2 runs from 300 to 420 in a view that ends at 400. These two checks make sure it really
    // crosses the edge, otherwise the two points tested next would prove nothing.
    ASSERT_LT(card2.x, viewRight - 5);
    ASSERT_GT(card2.x + card2.width, viewRight + 5);
    EXPECT_EQ(UiInput::ButtonAt({viewRight - 5, card2.center().y}), s.buttons["card2"]);
    EXPECT_EQ(UiInput::ButtonAt({viewRight + 5, card2.center().y}), nullptr) << "the part outside the view";
    // Moves the bar, and the content has to follow by its full 320. card4 then lies at 580 - 320 =
    // 260 to 380 in the view and takes presses.
    bar.SetValue(1);
    s.Frames(1);
    EXPECT_NEAR(cr.anchoredPosition.x, -320, 1e-3f);
    EXPECT_EQ(UiInput::ButtonAt(s.buttons["card4"]->GetComponent<RectTransform>()->screenRect().center()), s.buttons["card4"]);
    // The other direction: setting the position on the view must also move the bar, so the two
    // stay in step.
    scroll.SetHorizontalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(bar.value, 0.5f);
}

TEST(EventSystem, ASelectionScrolledOutOfItsViewStillMovesToTheButtonsInSight) {
    // A row of cards in a 400 wide view scrolled to its far end, the first card selected though out
    // of sight, and two buttons below the view.
    Screen2D s;
    SceneObject& view = s.rt.CreateObject("View", &s.canvas->transform());
    auto& vr = view.AddComponent<RectTransform>();
    // Raised by 100, so the 200 high view ends at the middle of the screen and the buttons at y
    // -250 lie clearly below it.
    vr.anchoredPosition = {0, 100};
    vr.sizeDelta = {400, 200};
    auto& scroll = view.AddComponent<ScrollRect>();
    SceneObject& content = s.rt.CreateObject("Content", &view.transform());
    auto& cr = content.AddComponent<RectTransform>();
    cr.anchorMin = {0, 0};
    cr.anchorMax = {0, 1};
    cr.sizeDelta = {0, 0};
    auto& layout = content.AddComponent<HorizontalLayoutGroup>();
    layout.spacing = 20;
    layout.padding = 20;
    for (int i = 0; i < 5; ++i) s.Add("card" + std::to_string(i), {0, 0}, &content);
    scroll.content.Reset(&cr);
    layout.Layout();
    s.Add("back", {0, -250});
    s.Add("skip", {300, -250});
    // Slides the content by -320. card0 then lies at -300 to -180 from the view's left edge and
    // card1 at -160 to -40, both hidden, while card2 at -20 to 100 is partly in sight.
    scroll.SetHorizontalNormalizedPosition(1);
    s.Frames(1);
    // A selection can be set on a button that navigation would not offer. It must still serve as
    // the starting point of a move.
    s.events->SetSelected(s.buttons["card0"]);
    std::vector<Button*> inSight;
    EventSystem::Selectables(inSight);
    EXPECT_EQ(std::count(inSight.begin(), inSight.end(), s.buttons["card0"]), 0) << "scrolled out of the view";

    // card0's centre is at x -440, so "back" at 0 is nearer than "skip" at 300.
    s.Tap(Key::Down);
    EXPECT_EQ(s.Selected(), "back");
    s.Tap(Key::Right);
    EXPECT_EQ(s.Selected(), "skip");
    // Along the row too: from the hidden first card the nearest card in sight to the right.
    s.events->SetSelected(s.buttons["card0"]);
    s.Tap(Key::Right);
    // card1 is closer but hidden, so the move passes over it and lands on card2, the first one at
    // least partly in sight.
    EXPECT_EQ(s.Selected(), "card2");
}

TEST(OnScreenControls, AStickFollowsItsPointerAndAButtonIsHeldWhilePressed) {
    Screen2D s;
    SceneObject& stick = s.rt.CreateObject("Stick", &s.canvas->transform());
    auto& sr = stick.AddComponent<RectTransform>();
    sr.sizeDelta = {200, 200};
    sr.anchoredPosition = {-400, -200};
    stick.AddComponent<Image>();
    auto& control = stick.AddComponent<OnScreenStick>();
    // The distance that gives full deflection: an offset of 50 reads as 0.5.
    control.radius = 100;
    SceneObject& jump = s.rt.CreateObject("Jump", &s.canvas->transform());
    jump.AddComponent<RectTransform>().anchoredPosition = {400, -200};
    jump.AddComponent<Image>();
    jump.AddComponent<OnScreenButton>().control = "Jump";
    s.Frames(1);
    TouchControls& touch = InputSystem::Get().touch();

    const Vector2 centre = sr.screenRect().center();
    // The last argument is the pointer's id. The moves and the release must use the same id to
    // reach the stick.
    EXPECT_TRUE(UiInput::PointerDown(centre, 7));
    UiInput::PointerMove(centre + Vector2{50, 0}, 7);
    EXPECT_NEAR(touch.joystick().value.x, 0.5f, 1e-3f);
    // 300 is three times the radius and outside the 200 x 200 pad. The stick keeps following the
    // pointer that pressed it, and the value stops at 1.
    UiInput::PointerMove(centre + Vector2{0, 300}, 7);
    EXPECT_NEAR(touch.joystick().value.y, 1.f, 1e-3f) << "clamped to the pad's edge";

    // A second finger presses the button meanwhile; each lifts on its own.
    const Vector2 onJump = jump.GetComponent<RectTransform>()->screenRect().center();
    EXPECT_TRUE(UiInput::PointerDown(onJump, 8));
    ASSERT_NE(touch.FindButton("Jump"), nullptr);
    EXPECT_TRUE(touch.FindButton("Jump")->down);
    // Lifting pointer 8 must release the button and leave the stick, still held by pointer 7, at
    // its last value.
    UiInput::PointerUp(onJump, 8);
    EXPECT_FALSE(touch.FindButton("Jump")->down);
    EXPECT_NEAR(touch.joystick().value.y, 1.f, 1e-3f);
    UiInput::PointerUp(centre, 7);
    // On release the stick returns to zero and does not keep its last direction.
    EXPECT_EQ(touch.joystick().value.sqrMagnitude(), 0.f);
}

TEST(ReplayClicks, AStepClicksInItsFirstFrameAndBadPointsAreErrors) {
    std::vector<AssetError> errors;
    // The first step covers frames 1 and 2 and the second frames 3 to 5, so the click is due in
    // frame 3 and must not repeat in 4 and 5.
    auto r = Replay::Parse(R"({"version": 1, "steps": [{"frames": 2}, {"frames": 3, "click": [0.25, 0.5]}]})", "r.json", errors);
    ASSERT_NE(r, nullptr);
    Vector2 at;
    std::vector<int> clicked;
    for (int f = 1; f <= 5; ++f) {
        // Advance enters the next frame, and ClickThisFrame then answers for that frame. One call
        // must precede the first question, so the count starts at 1.
        r->Advance();
        if (r->ClickThisFrame(at)) clicked.push_back(f);
    }
    EXPECT_EQ(clicked, (std::vector<int>{3}));
    EXPECT_FLOAT_EQ(at.x, 0.25f);

    // Points are fractions of the screen, so 1.5 is out of range, and text is no point at all.
    // Either one rejects the whole replay.
    for (const char* bad : {R"({"version": 1, "steps": [{"frames": 1, "click": [1.5, 0]}]})",
                            R"({"version": 1, "steps": [{"frames": 1, "click": "here"}]})"}) {
        errors.clear();
        EXPECT_EQ(Replay::Parse(bad, "bad.json", errors), nullptr) << bad;
        ASSERT_FALSE(errors.empty());
        // The error path is a JSON pointer to the faulty field, with steps counted from 0.
        EXPECT_EQ(errors[0].path, "/steps/0/click") << errors[0].ToString();
    }
}

TEST(ReplayClicks, TheRecorderWritesAClickAsTheFirstFrameOfAStep) {
    InputRecorder recorder(1.0 / 60.0);
    recorder.Capture();
    // A recorded click belongs to the next Capture. It comes after the first one, so it falls into
    // frame 2.
    recorder.RecordClick({0.25f, 0.75f});
    recorder.Capture();
    recorder.Capture();
    std::vector<AssetError> errors;
    // Reads the recording back through the parser, so writer and reader are checked against each
    // other and not against a fixed text.
    auto replay = Replay::Parse(recorder.ToJson(), "recorded.json", errors);
    ASSERT_NE(replay, nullptr) << recorder.ToJson();
    EXPECT_EQ(replay->frameCount(), 3);
    std::vector<int> clicked;
    Vector2 at;
    for (int f = 1; f <= 3; ++f) {
        replay->Advance();
        if (replay->ClickThisFrame(at)) clicked.push_back(f);
    }
    EXPECT_EQ(clicked, (std::vector<int>{2}));
    EXPECT_FLOAT_EQ(at.y, 0.75f);
}

TEST(ReplayClicks, ARecordedClickLandsOnTheButtonAtThatSpotOfTheScreen) {
    Screen2D s;
    s.Add("left", {-400, 0});
    s.Add("right", {400, 0});
    std::vector<AssetError> errors;
    // The right button sits at x 1040 of 1280 (0.8125), halfway down.
    InputSystem::Get().StartReplay(
        Replay::Parse(R"({"version": 1, "steps": [{"frames": 2}, {"frames": 1, "click": [0.8125, 0.5]}, {"frames": 2}]})", "r.json", errors));
    // Runs the whole replay of 2 + 1 + 2 frames. The click falls in the third, after two frames
    // without input.
    s.Frames(5);
    // The input system is shared by the process, so the replay is ended here and does not reach
    // into later tests.
    InputSystem::Get().StopReplay();
    EXPECT_EQ(s.clicks["right"], 1);
    EXPECT_EQ(s.clicks["left"], 0);
}

}  // namespace
