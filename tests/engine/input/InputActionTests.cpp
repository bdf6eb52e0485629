/*
 * Sets keyboard, mouse, gamepad and touch state by hand and checks what input actions report after
 * a frame. The usual path is to change a device, call Frame(), then read value, edges and driving
 * control from the fixture's jump, movement, look and fire. Keys, buttons and sticks keep their
 * state between frames while mouse movement does not, so rows of a table may depend on the rows
 * before them. The last tests build SDL events and pass them to SdlInput, which feeds the same
 * devices, so neither a window nor hardware is needed.
 */
#include "InputTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "engine/input/SdlInput.h"

#include <cmath>

using namespace engine;
using namespace input_test;

namespace {

// One step of a script: the state to set, then what jump must report after the frame. Edges are
// changes against the frame before, so rows cannot be reordered freely.
struct ButtonFrame {
    const char* what;
    bool space, south;   // state set before the frame
    bool tapSpace;       // Space goes (up,) down and up again before the frame
    // held is the state at the end of the frame, so a tap gives pressed and released together with
    // held false.
    bool held, pressed, released;
};

// Space and the south button feed one action, and the edges belong to the action, not to a key:
// pressed comes with the first binding to go down, released with the last to go up.
TEST_F(ActionsTest, ButtonEdgesAcrossFramesAndBindings) {
    const ButtonFrame script[] = {
        {"idle", false, false, false, false, false, false},
        {"press", true, false, false, true, true, false},
        {"hold", true, false, false, true, false, false},
        {"release", false, false, false, false, false, true},
        {"idle again", false, false, false, false, false, false},
        {"tap inside one frame", false, false, true, false, true, true},
        {"after the tap", false, false, false, false, false, false},
        {"second binding presses", false, true, false, true, true, false},
        {"first joins: no new press", true, true, false, true, false, false},
        {"second lets go: still held", true, false, false, true, false, false},
        {"last lets go", false, false, false, false, false, true},
        {"hold again", true, false, false, true, true, false},
        {"let go and tap before the frame", false, false, true, false, true, true},
    };
    for (const auto& f : script) {
        SCOPED_TRACE(f.what);
        // In the last row Space is still down from "hold again", so it goes up, down, up. The new
        // press inside the frame must be reported although the frame starts held and ends
        // released. In the earlier tap row the first call changes nothing.
        if (f.tapSpace) {
            input->keyboard().SetKey(Key::Space, false);
            input->keyboard().SetKey(Key::Space, true);
            input->keyboard().SetKey(Key::Space, false);
        }
        // Tap rows have space false, so this only repeats the final release and must not disturb
        // the edges already recorded.
        input->keyboard().SetKey(Key::Space, f.space);
        input->gamepad().SetButton(GamepadButton::South, f.south);
        Frame();
        EXPECT_EQ(jump->IsPressed(), f.held);
        EXPECT_EQ(jump->WasPressedThisFrame(), f.pressed);
        EXPECT_EQ(jump->WasReleasedThisFrame(), f.released);
        EXPECT_FLOAT_EQ(jump->ReadFloat(), f.held ? 1.f : 0.f);
        // A tap names its control for that frame although nothing is held any more; a plain
        // release names none.
        EXPECT_EQ(jump->activeControl() != nullptr, f.held || f.pressed);
    }
}

// Edges are settled when the frame polls, so code running anywhere in that frame gets the same
// answer. Device changes made later count from the next Frame().
TEST_F(ActionsTest, EdgesHoldForTheWholeFrame) {
    input->keyboard().SetKey(Key::Space, true);
    Frame();
    // Reading twice, or after the key has already gone up, still gives this frame's answer.
    EXPECT_TRUE(jump->WasPressedThisFrame());
    input->keyboard().SetKey(Key::Space, false);
    EXPECT_TRUE(jump->WasPressedThisFrame());
    EXPECT_TRUE(jump->IsPressed());
    Frame();
    EXPECT_TRUE(jump->WasReleasedThisFrame());
}

TEST_F(ActionsTest, StickRadialDeadZone) {
    // Length 1 with both axes in use, so dir * length has the wanted length and a cut made per
    // axis would show up as a changed direction.
    const Vector2 dir{0.6f, 0.8f};
    struct Case { float length; float expected; };
    // 0.125 lies on the edge of the dead zone and still counts as idle.
    const Case cases[] = {
        {0.0f, 0.f}, {0.1f, 0.f}, {0.125f, 0.f},
        {0.5f, (0.5f - 0.125f) / (1.f - 0.125f)}, {0.9f, (0.9f - 0.125f) / (1.f - 0.125f)}, {1.0f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        input->gamepad().SetStick(GamepadStick::Left, dir * c.length);
        Frame();
        const Vector2 v = movement->ReadVector2();
        EXPECT_NEAR(v.magnitude(), c.expected, 1e-5f);
        // A zero vector has no direction, and dividing by its magnitude would give NaN.
        if (c.expected > 0) {
            EXPECT_NEAR(v.x / v.magnitude(), dir.x, 1e-5f) << "the direction is kept";
            EXPECT_EQ(DeviceOf(*movement), "Gamepad");
        } else {
            EXPECT_EQ(movement->activeControl(), nullptr) << "inside the dead zone the stick is idle";
        }
    }
    // Each axis is clamped to -1..1 first: a full diagonal reads length 1, not 1.41.
    input->gamepad().SetStick(GamepadStick::Left, {-3.f, 3.f});
    Frame();
    EXPECT_NEAR(movement->ReadVector2().x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(movement->ReadVector2().y, std::sqrt(0.5f), 1e-5f);
}

// A binding's own deadZone takes precedence over the asset's, which covers bindings that give
// none. One stick at 0.4 feeds both A and B: it passes A's 0.25 but stays under B's 0.5.
TEST(InputDeadZone, AssetAndBindingSetTheMinimum) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/input"}};
    std::vector<AssetError> errors;
    auto asset = InputActionAsset::Parse(R"({"type": "InputActions", "deadZone": 0.25, "actions": [
        {"name": "A", "kind": "Value2D", "bindings": [{"gamepad": "leftStick"}]},
        {"name": "B", "kind": "Value2D", "bindings": [{"gamepad": "leftStick", "deadZone": 0.5}]},
        {"name": "T", "kind": "Value2D", "bindings": [{"touch": "joystick"}]}]})",
                                         "inline.json", errors);
    ASSERT_TRUE(asset) << Errors(errors);
    EXPECT_FLOAT_EQ(asset->deadZone(), 0.25f);
    asset->Enable();
    InputSystem::Get().gamepad().SetStick(GamepadStick::Left, {0.4f, 0.f});
    // 0.1 is below the asset's 0.25, so reading it back unchanged shows that no dead zone is
    // applied to the touch joystick.
    InputSystem::Get().touch().SetJoystick({0.1f, 0.f});
    rt.Frame(k_dt);
    // 0.15 / 0.75 = 0.2, the divisor being the range left above the dead zone.
    EXPECT_NEAR(asset->FindAction("A")->ReadVector2().x, (0.4f - 0.25f) / 0.75f, 1e-6f);
    EXPECT_EQ(asset->FindAction("B")->ReadVector2().x, 0.f);
    EXPECT_FLOAT_EQ(asset->FindAction("T")->ReadVector2().x, 0.1f) << "the on-screen stick reads as the UI sets it";
}

// Opposite keys cancel on their axis and a diagonal is brought to length 1, so S with D gives
// about (0.707, -0.707) rather than (1, -1). A key that is cancelled out must not be named as the
// driving control: A, D and W together report W.
TEST_F(ActionsTest, KeyCompositeGivesUnitAxesAndCancelsOpposites) {
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<Key> keys;
        Vector2 expected;
        const char* control;
    };
    const Case cases[] = {
        {{Key::W}, {0, 1}, "W"},
        {{Key::A}, {-1, 0}, "A"},
        {{Key::S, Key::D}, {d, -d}, "D"},
        {{Key::A, Key::D}, {0, 0}, ""},
        {{Key::W, Key::S}, {0, 0}, ""},
        {{Key::A, Key::D, Key::W}, {0, 1}, "W"},
        {{Key::W, Key::S, Key::A}, {-1, 0}, "A"},
        {{Key::Up, Key::Right}, {d, d}, "Right"},
        {{Key::W, Key::Up}, {0, 1}, "W"},  // two composites: the first strongest one drives
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "expected " << c.expected.x << ", " << c.expected.y);
        // Rows share one keyboard, so keys left down from the row before would join this row's
        // sum.
        input->keyboard().ReleaseAll();
        for (Key k : c.keys) input->keyboard().SetKey(k, true);
        Frame();
        EXPECT_NEAR(movement->ReadVector2().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(movement->ReadVector2().y, c.expected.y, 1e-6f);
        EXPECT_EQ(ControlOf(*movement), c.control);
        // Looks at the first character of control, so a row that names no control expects no
        // device either.
        EXPECT_EQ(DeviceOf(*movement), *c.control ? "Keyboard" : "");
    }
}

// The binding with the largest magnitude supplies both the value and the control; values are not
// added up. Mouse pixels are compared directly with stick units, so a movement of 0.2 loses to a
// full stick at 1 while 8 wins.
TEST_F(ActionsTest, ActiveControlFollowsTheDeviceInUse) {
    struct Case {
        Vector2 mouse, stick;
        const char* device;
        const char* control;
        Vector2 value;
    };
    const Case cases[] = {
        {{5, -3}, {0, 0}, "Mouse", "delta", {5, -3}},           // raw pixels, no dead zone
        {{0, 0}, {0, 1}, "Gamepad", "rightStick", {0, 1}},
        {{0, 0}, {0, 0}, "", "", {0, 0}},                       // a mouse at rest drives nothing
        {{0.2f, 0}, {1, 0}, "Gamepad", "rightStick", {1, 0}},   // both: the stronger wins
        {{8, 0}, {1, 0}, "Mouse", "delta", {8, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // AddDelta adds to the movement of the coming frame, while SetStick replaces a state that
        // stays, so each row must set the stick again, even to zero.
        input->mouse().AddDelta(c.mouse);
        input->gamepad().SetStick(GamepadStick::Right, c.stick);
        Frame();
        EXPECT_EQ(DeviceOf(*look), c.device);
        EXPECT_EQ(ControlOf(*look), c.control);
        EXPECT_EQ(look->ReadVector2(), c.value);
    }
}

TEST_F(ActionsTest, MouseDeltaIsTheMovementOfOneFrame) {
    input->mouse().AddDelta({2, 1});
    input->mouse().AddDelta({3, -4});
    Frame();
    EXPECT_EQ(look->ReadVector2(), (Vector2{5, -3}));
    // No movement was added since the last frame. A delta carried over would keep reporting motion
    // with the mouse at rest.
    Frame();
    EXPECT_EQ(look->ReadVector2(), Vector2::zero());
}

TEST_F(ActionsTest, TriggerIsHeldFromThePressPoint) {
    struct Case { float value; bool held, pressed, released; };
    const Case cases[] = {
        {0.3f, false, false, false}, {0.7f, true, true, false}, {1.f, true, false, false}, {0.2f, false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        input->gamepad().SetButtonValue(GamepadButton::RightTrigger, c.value);
        Frame();
        EXPECT_FLOAT_EQ(fire->ReadFloat(), c.value);
        EXPECT_EQ(fire->IsPressed(), c.held);
        EXPECT_EQ(fire->WasPressedThisFrame(), c.pressed);
        EXPECT_EQ(fire->WasReleasedThisFrame(), c.released);
    }
}

TEST_F(ActionsTest, DisabledSetReadsNothingAndReenablingIsNoPress) {
    // Both keys stay down until Space is let go near the end, so what is read in between changes
    // only with the set being disabled or enabled.
    input->keyboard().SetKey(Key::Space, true);
    input->keyboard().SetKey(Key::D, true);
    Frame();
    ASSERT_TRUE(jump->IsPressed());

    asset->Disable();
    // The first pass checks right after Disable(), before another frame has run, and the second
    // pass after one. Neither may show a release edge, though Space was held when the set was
    // disabled.
    for (int i = 0; i < 2; ++i) {
        for (const InputAction& a : asset->actions()) {
            SCOPED_TRACE(a.name());
            EXPECT_EQ(a.ReadVector2(), Vector2::zero());
            EXPECT_EQ(a.ReadFloat(), 0.f);
            EXPECT_FALSE(a.IsPressed() || a.WasPressedThisFrame() || a.WasReleasedThisFrame());
            EXPECT_EQ(a.activeControl(), nullptr);
        }
        Frame();
    }

    // Keys that were held all along are taken up without an edge: a key still down from closing a menu
    // is no new press.
    asset->Enable();
    Frame();
    EXPECT_TRUE(jump->IsPressed());
    EXPECT_FALSE(jump->WasPressedThisFrame());
    EXPECT_EQ(movement->ReadVector2(), (Vector2{1, 0}));
    // A hold taken up without a press edge is still a real hold, so letting go gives a normal
    // release.
    input->keyboard().SetKey(Key::Space, false);
    Frame();
    EXPECT_TRUE(jump->WasReleasedThisFrame());
}

// Here the fixture's set is never disabled: muting alone makes it read idle, while the kept set,
// bound to the same Space key, goes on working.
TEST_F(ActionsTest, WhileMutedOnlyTheKeptSetReadsAndWhatWasHeldMeanwhileIsNoPress) {
    // A second set stands for the menus' actions that a dialog keeps.
    std::vector<AssetError> errors;
    std::unique_ptr<InputActionAsset> kept = InputActionAsset::Parse(
        R"({"type": "InputActions", "actions": [{"name": "Jump", "kind": "Button", "bindings": [{"key": "Space"}]}]})",
        "kept.json", errors);
    ASSERT_TRUE(kept) << Errors(errors);
    kept->Enable();
    InputAction* keptJump = kept->FindAction("Jump");
    ASSERT_TRUE(keptJump);

    // MuteAllBut takes a plain pointer, and ownership stays with the unique_ptr in this test.
    input->MuteAllBut(kept.get());
    input->keyboard().SetKey(Key::Space, true);
    input->keyboard().SetKey(Key::D, true);
    Frame();
    EXPECT_TRUE(keptJump->WasPressedThisFrame());
    EXPECT_FALSE(jump->IsPressed() || jump->WasPressedThisFrame());
    EXPECT_EQ(movement->ReadVector2(), Vector2::zero());

    // Space was held all through the dialog: taken up without an edge once it goes.
    input->Unmute();
    Frame();
    EXPECT_TRUE(jump->IsPressed());
    EXPECT_FALSE(jump->WasPressedThisFrame());
    EXPECT_EQ(movement->ReadVector2(), (Vector2{1, 0}));

    // A kept set that goes away leaves every set muted, none reading for it.
    input->MuteAllBut(kept.get());
    // Destroys the set while it is still the one being kept. keptJump came from it, so it is not
    // read after this point.
    kept.reset();
    input->keyboard().SetKey(Key::Space, false);
    Frame();
    // jump was held in the last frame before the mute, but Space going up while muted must not
    // show as a release.
    EXPECT_FALSE(jump->WasReleasedThisFrame());
    input->Unmute();
}

TEST_F(ActionsTest, TouchControls) {
    input->touch().SetButton("Jump", true);
    input->touch().SetJoystick({0, 2});
    Frame();
    EXPECT_TRUE(jump->WasPressedThisFrame());
    EXPECT_EQ(DeviceOf(*jump), "Touch");
    EXPECT_EQ(movement->ReadVector2(), (Vector2{0, 1})) << "clamped to the edge of the pad";
    EXPECT_EQ(ControlOf(*movement), "joystick");
    input->touch().SetButton("Jump", false);
    // Other goes down just as Jump goes up. If a touch button reached actions that do not name it,
    // jump would stay held and the release below would not appear.
    input->touch().SetButton("Other", true);  // a button no binding names
    Frame();
    EXPECT_TRUE(jump->WasReleasedThisFrame());
}

// Pad 2 shows that bindings are not tied to the first gamepad. Disconnecting must clear the pad's
// buttons, since no button-up follows from a pad that is gone and jump would otherwise stay held.
TEST_F(ActionsTest, EveryGamepadDrivesAndADisconnectLetsGo) {
    input->gamepad(2).SetConnected(true);
    input->gamepad(2).SetButton(GamepadButton::South, true);
    Frame();
    EXPECT_TRUE(jump->WasPressedThisFrame());
    input->gamepad(2).SetConnected(false);
    Frame();
    EXPECT_TRUE(jump->WasReleasedThisFrame());
    EXPECT_FALSE(input->gamepad(2).button(GamepadButton::South).down);
}

// The counter starts only after one frame has run and the touch button exists, so one-time
// allocations are not counted against polling.
TEST_F(ActionsTest, PollingAllocatesNothing) {
    input->touch().SetButton("Jump", false);  // a touch button is made once, when the UI first names it
    Frame();
    test_support::AllocationCounter counter;
    // The periods of 2, 3 and 4 mix presses, holds and releases across devices, so the count
    // covers changing input and not just an idle poll.
    for (int i = 0; i < 20; ++i) {
        input->keyboard().SetKey(Key::W, i % 2 == 0);
        input->mouse().AddDelta({1, 2});
        input->gamepad().SetStick(GamepadStick::Left, {0.5f, 0.1f * i});
        input->gamepad().SetButton(GamepadButton::South, i % 3 == 0);
        input->touch().SetButton("Jump", i % 4 == 0);
        input->PollInput();
    }
    EXPECT_EQ(counter.count(), 0u);
}

// ---- SDL events ----

SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    // The keycode in keysym.sym is not filled in, so these events work only as long as the handler
    // goes by scancode.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}
// which identifies the mouse; SDL_TOUCH_MOUSEID there marks motion that SDL derives from a touch.
SDL_Event Motion(Sint32 dx, Sint32 dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.which = which;
    return e;
}
// value uses SDL's signed 16-bit range: sticks run from -32768 to 32767, triggers from 0 to 32767.
// pad is a joystick instance id, not a slot of the input system.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}
// SDL reports the direction in both type and state, so both are set and must agree.
SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
// For a removal, which holds the instance id; for SDL_CONTROLLERDEVICEADDED the same field is a
// device index.
SDL_Event PadRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

// Handle returns true for input events, even one whose content is dropped, and false for SDL_QUIT,
// which is not input.
TEST_F(ActionsTest, SdlKeyboardAndMouse) {
    SdlInput sdl(*input);
    EXPECT_TRUE(sdl.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)));
    EXPECT_TRUE(sdl.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A)));
    EXPECT_TRUE(sdl.Handle(Motion(4, 3)));
    EXPECT_TRUE(sdl.Handle(Motion(1, 1)));
    // Accepted but not added: counting it would make look read (105, -104) instead of (5, -4).
    EXPECT_TRUE(sdl.Handle(Motion(100, 100, SDL_TOUCH_MOUSEID)));  // a finger on a touch screen
    Frame();
    EXPECT_TRUE(jump->WasPressedThisFrame());
    EXPECT_EQ(movement->ReadVector2(), (Vector2{-1, 0}));
    EXPECT_EQ(look->ReadVector2(), (Vector2{5, -4})) << "screen y grows down, delta y up";
    EXPECT_EQ(DeviceOf(*look), "Mouse");

    // Auto-repeat after a release is no new press.
    sdl.Handle(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE));
    // The last argument marks this as auto-repeat. Taken as a real press, it would leave jump held
    // at the end of the frame.
    sdl.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1));
    Frame();
    EXPECT_TRUE(jump->WasReleasedThisFrame());
    EXPECT_FALSE(jump->IsPressed());

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_LEFT;
    sdl.Handle(button);
    Frame();
    EXPECT_TRUE(fire->WasPressedThisFrame());
    EXPECT_EQ(ControlOf(*fire), "leftButton");

    // Losing focus lets go of everything held.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(sdl.Handle(focus));
    Frame();
    EXPECT_TRUE(fire->WasReleasedThisFrame());
    // A went down in the first step and never got a key-up event, so zero here shows that focus
    // loss clears the keyboard as well as the mouse.
    EXPECT_EQ(movement->ReadVector2(), Vector2::zero());

    SDL_Event other{};
    other.type = SDL_QUIT;
    EXPECT_FALSE(sdl.Handle(other));
}

// No added event comes first for ids 7 and 9, so a slot has to be assigned on the first event from
// an unknown id.
TEST_F(ActionsTest, SdlGameControllers) {
    SdlInput sdl(*input);
    sdl.Handle(PadAxis(7, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    // SDL's y axis grows downward, so this is the stick pushed fully away and the sign must flip.
    // 32768 / 32767 would be slightly above 1, yet the expected reading is 1.
    sdl.Handle(PadAxis(7, SDL_CONTROLLER_AXIS_RIGHTY, -32768));
    sdl.Handle(PadAxis(7, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    sdl.Handle(PadButton(9, SDL_CONTROLLER_BUTTON_A, true));
    Frame();
    EXPECT_EQ(movement->ReadVector2(), (Vector2{1, 0}));
    EXPECT_EQ(look->ReadVector2(), (Vector2{0, 1})) << "stick pushed away reads +y";
    EXPECT_TRUE(fire->WasPressedThisFrame());
    EXPECT_TRUE(jump->WasPressedThisFrame());
    EXPECT_EQ(DeviceOf(*jump), "Gamepad");
    // Remembered now because SlotOf(9) gives -1 once that controller is removed, and the slots are
    // still needed to check both pads.
    const int first = sdl.SlotOf(7), second = sdl.SlotOf(9);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_NE(first, second) << "each controller feeds its own pad";

    sdl.Handle(PadRemoved(9));
    Frame();
    EXPECT_TRUE(jump->WasReleasedThisFrame());
    EXPECT_EQ(sdl.SlotOf(9), -1);
    EXPECT_TRUE(input->gamepad(first).connected());
    EXPECT_FALSE(input->gamepad(second).connected());
    EXPECT_TRUE(fire->IsPressed()) << "the other pad carries on";

    // A controller SDL cannot open (here: SDL is not even started) is reported and takes no slot.
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 0;
    // True although opening fails: the event was recognised, and the failure shows only in the
    // missing slot.
    EXPECT_TRUE(sdl.Handle(added));
    EXPECT_EQ(sdl.SlotOf(0), -1);
}

}  // namespace
