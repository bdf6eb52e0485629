/*
 * Checks how input action sets are read from JSON and what the shipped player bindings do when a
 * device changes. The error tests hand small broken documents to InputActionAsset::Parse, or load
 * a broken fixture through the asset database, and compare the file, JSON path and message that
 * come back. The binding tests load the shipped set into a Runtime and enable it. They then change
 * device state through InputSystem and run a frame before reading an action, because changes reach
 * the actions during a frame.
 */
#include "InputTestSupport.h"
#include "engine/assets/AssetDatabase.h"

#include <map>

using namespace engine;
using namespace input_test;

namespace {

// Each document holds one mistake, because the loop below demands a single error. The path is
// compared whole, and an empty one means the error belongs to the document itself, as for text
// that is not JSON.
struct BadAsset {
    const char* json;
    const char* path;
    const char* message;  // a part of the message
};

// Every row must give null and one error. The location depends on the mistake: a set without
// "actions" is reported at /actions, while an action without a name is reported at the action,
// /actions/0.
TEST(InputActionAssetErrors, NameTheJsonPathAndWhatIsWrong) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/input"}};
    // Ranges are probed at and beyond their ends: a deadZone of 1 fails because 1 itself is
    // excluded, a modifierScale of 0 fails, and so does 1.5. Names are matched with their case, so
    // "space" is refused with a hint at "Space".
    const BadAsset cases[] = {
        {R"({"type": "InputActions", "actions": [], "speed": 2})", "/speed", "unknown field \"speed\""},
        {R"({"type": "InputActions", "deadZone": 1, "actions": []})", "/deadZone", "from 0 up to"},
        {R"({"type": "InputActions"})", "/actions", "expected \"actions\""},
        {R"({"type": "Prefab", "actions": []})", "/type", "InputActions"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindngs": []}]})",
         "/actions/0/bindngs", "unknown field \"bindngs\""},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Vector"}]})", "/actions/0/kind", "one of: Value2D, Button"},
        {R"({"type": "InputActions", "actions": [{"kind": "Button"}]})", "/actions/0", "needs a \"name\""},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button"}, {"name": "J", "kind": "Button"}]})",
         "/actions/1/name", "duplicate action \"J\""},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"key": "Spce"}]}]})",
         "/actions/0/bindings/0/key", "unknown key \"Spce\""},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"key": "space"}]}]})",
         "/actions/0/bindings/0/key", "did you mean \"Space\""},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [{"key": "W"}]}]})",
         "/actions/0/bindings/0/key", "action \"M\" is Value2D"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"gamepad": "leftStick"}]}]})",
         "/actions/0/bindings/0/gamepad", "action \"J\" is Button"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [
            {"composite": "keys", "up": "W", "down": "Ss"}]}]})", "/actions/0/bindings/0/down", "unknown key \"Ss\""},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [
            {"composite": "keys", "up": "W", "modifier": "LeftShift"}]}]})", "/actions/0/bindings/0", "needs both"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [
            {"composite": "keys", "up": "W", "modifier": ["LeftShift", "Shft"], "modifierScale": 0.5}]}]})",
         "/actions/0/bindings/0/modifier/1", "unknown key \"Shft\""},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [
            {"composite": "keys", "up": "W", "modifier": [], "modifierScale": 0.5}]}]})",
         "/actions/0/bindings/0/modifier", "list of 1 to 2 keys"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [
            {"composite": "keys", "up": "W", "modifier": "LeftShift", "modifierScale": 0}]}]})",
         "/actions/0/bindings/0/modifierScale", "above 0, up to 1"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [
            {"composite": "keys", "up": "W", "modifier": "LeftShift", "modifierScale": 1.5}]}]})",
         "/actions/0/bindings/0/modifierScale", "above 0, up to 1"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [
            {"key": "Space", "modifier": "LeftShift"}]}]})", "/actions/0/bindings/0/modifier", "belongs to a composite"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [{"composite": "keys"}]}]})",
         "/actions/0/bindings/0", "at least one of"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [{"composite": "arrows", "up": "W"}]}]})",
         "/actions/0/bindings/0/composite", "unknown composite"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"key": "J", "up": "W"}]}]})",
         "/actions/0/bindings/0/up", "belongs to a composite"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [{"gamepad": "leftStik"}]}]})",
         "/actions/0/bindings/0/gamepad", "unknown gamepad control \"leftStik\""},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [{"mouse": "wheel"}]}]})",
         "/actions/0/bindings/0/mouse", "unknown mouse control \"wheel\""},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"key": "J", "mouse": "leftButton"}]}]})",
         "/actions/0/bindings/0/mouse", "names one control"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{}]}]})",
         "/actions/0/bindings/0", "needs one of"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"key": "J", "deadZone": 0.2}]}]})",
         "/actions/0/bindings/0/deadZone", "only stick bindings"},
        {R"({"type": "InputActions", "actions": [{"name": "M", "kind": "Value2D", "bindings": [{"touch": "joystick", "deadZone": -1}]}]})",
         "/actions/0/bindings/0/deadZone", "from 0 up to"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"touch": 3}]}]})",
         "/actions/0/bindings/0/touch", "expected a control name"},
        {R"({"type": "InputActions", "actions": [{"name": "J", "kind": "Button", "bindings": [{"key": "J"}], "extra": 1}]})",
         "/actions/0/extra", "unknown field \"extra\""},
        {R"({"type": "InputActions", "actions": [)", "", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // Adds the document to a failure's output, since all rows fail on the same source lines.
        SCOPED_TRACE(c.json);
        std::vector<AssetError> errors;
        // The text comes from memory. "input/x.json" is a label that has to come back in the
        // error.
        EXPECT_EQ(InputActionAsset::Parse(c.json, "input/x.json", errors), nullptr);
        // Fatal, because the lines below read errors[0]. Asking for exactly one also shows that a
        // mistake does not set off follow-up errors.
        ASSERT_EQ(errors.size(), 1u) << Errors(errors);
        EXPECT_EQ(errors[0].file, "input/x.json");
        EXPECT_EQ(errors[0].path, c.path);
        // Matches a fragment, so the wording around it can change without touching the table.
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

// Parsing goes on after a problem and gathers the rest: both bad keys of one composite, then the
// bad key and the refused gamepad control of the next action.
TEST(InputActionAssetErrors, EveryProblemOfAFileIsReported) {
    std::vector<AssetError> errors;
    EXPECT_EQ(InputActionAsset::Parse(R"({"type": "InputActions", "actions": [
        {"name": "M", "kind": "Value2D", "bindings": [{"composite": "keys", "up": "Wx", "down": "Sx"}]},
        {"name": "J", "kind": "Button", "bindings": [{"key": "Spce"}, {"gamepad": "south"}]}]})",
                                      "f.json", errors),
              nullptr);
    std::vector<std::string> paths;
    for (auto& e : errors) paths.push_back(e.path);
    // Comparing whole vectors checks count and order too. Errors follow the order of actions and
    // bindings, with "up" before "down" inside the composite.
    EXPECT_EQ(paths, (std::vector<std::string>{"/actions/0/bindings/0/up", "/actions/0/bindings/0/down",
                                               "/actions/1/bindings/0/key", "/actions/1/bindings/1/gamepad"}));
}

// A failed load by path gives null and an error that names the path as it was passed to Load,
// relative to the asset root.
TEST(InputActionAssetErrors, FileThroughTheAssetDatabase) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/input"}};
    std::vector<AssetError> errors;
    EXPECT_EQ(rt.assets().Load<InputActionAsset>("bad/unknown_key.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // With a start of 0, rfind can match only at the front, so this is a "starts with" test. Text
    // after that point, such as a hint, is left open.
    EXPECT_EQ(errors[0].ToString().rfind("bad/unknown_key.json: /actions/0/bindings/0/key: unknown key \"Spce\"", 0), 0u)
        << errors[0].ToString();
    // Loaded once per path: a second reference gets the same answer without a second report.
    EXPECT_EQ(rt.assets().Load<InputActionAsset>("bad/unknown_key.json", errors), nullptr);
    EXPECT_EQ(errors.size(), 1u);
}

TEST(InputActionAssetFile, LoadsOncePerPathAndFindsActionsByName) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/input"}};
    std::vector<AssetError> errors;
    auto* a = rt.assets().Load<InputActionAsset>("actions.json", errors);
    ASSERT_TRUE(a) << Errors(errors);
    // Both spellings name the same file, and comparing pointers shows that they lead to one
    // object. Enabling the set through one pointer therefore enables it for every user.
    EXPECT_EQ(rt.assets().Load<InputActionAsset>("./actions.json", errors), a) << "users share one set";
    EXPECT_FALSE(a->enabled()) << "a set starts disabled";
    ASSERT_TRUE(a->FindAction("Look"));
    EXPECT_EQ(a->FindAction("Look")->kind(), InputActionKind::Value2D);
    // Lookup respects case, and a name that is not there gives null.
    EXPECT_EQ(a->FindAction("look"), nullptr);
    EXPECT_EQ(a->actions().size(), 4u);
}

// The shipped bindings: every action the player reads, bound to what players expect.
class PlayerBindings : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can use asset and
    // input without checking them for null.
    void SetUp() override {
        std::vector<AssetError> errors;
        asset = rt.assets().Load<InputActionAsset>("input/PlayerInput.json", errors);
        ASSERT_TRUE(asset) << Errors(errors);
        ASSERT_TRUE(errors.empty()) << Errors(errors);
        // A set starts disabled, so the tests enable it before they press anything.
        asset->Enable();
        input = &InputSystem::Get();
    }
    // Built before SetUp runs, which loads through it. The two pointers below are borrowed: the
    // fixture never deletes them.
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    InputActionAsset* asset = nullptr;
    InputSystem* input = nullptr;
};

// The size check and the lookups work together. Twelve names are each found in a set of twelve,
// and the parser refuses duplicate names, so there is no room for an unexpected action.
TEST_F(PlayerBindings, HasTheTwelveActions) {
    const std::map<std::string, InputActionKind> expected = {
        {"Movement", InputActionKind::Value2D}, {"Run", InputActionKind::Button}, {"Jump", InputActionKind::Button},
        {"Dive", InputActionKind::Button}, {"Spin", InputActionKind::Button}, {"PickAndDrop", InputActionKind::Button},
        {"Crouch", InputActionKind::Button}, {"AirDive", InputActionKind::Button}, {"Stomp", InputActionKind::Button},
        {"ReleaseLedge", InputActionKind::Button}, {"Pause", InputActionKind::Button}, {"Look", InputActionKind::Value2D}};
    EXPECT_EQ(asset->actions().size(), expected.size());
    for (auto& [name, kind] : expected) {
        SCOPED_TRACE(name);
        const InputAction* a = asset->FindAction(name);
        // Fatal, as the next lines read through the pointer.
        ASSERT_TRUE(a);
        EXPECT_EQ(a->kind(), kind);
        EXPECT_FALSE(a->bindings().empty());
    }
    EXPECT_FLOAT_EQ(asset->deadZone(), 0.125f);
}

// Covers buttons first, then the movement vector, then the device that Look reports. All three
// parts share one runtime, so each has to leave its controls at rest for the next.
TEST_F(PlayerBindings, KeyboardGamepadAndTouchDefaults) {
    struct Case {
        const char* action;
        // Called with true to press and false to release, so one callable serves both halves of a
        // case.
        std::function<void(InputSystem&, bool)> press;
    };
    // Each helper returns a closure that keeps its own copy of the key or button. The touch one
    // keeps just the pointer, so it needs a string that lives as long as the table, such as a
    // literal.
    auto key = [](Key k) { return [k](InputSystem& s, bool d) { s.keyboard().SetKey(k, d); }; };
    auto pad = [](GamepadButton b) { return [b](InputSystem& s, bool d) { s.gamepad().SetButton(b, d); }; };
    auto touch = [](const char* n) { return [n](InputSystem& s, bool d) { s.touch().SetButton(n, d); }; };
    // One row for each pair of action and control, so Crouch with three bindings takes three rows.
    // A control may serve two actions: C is listed for Crouch and for Dive.
    const Case cases[] = {
        {"Jump", key(Key::Space)}, {"Jump", pad(GamepadButton::South)}, {"Jump", touch("Jump")},
        {"Run", pad(GamepadButton::LeftStickPress)},
        {"Spin", key(Key::Q)}, {"Spin", pad(GamepadButton::West)},
        {"PickAndDrop", key(Key::E)}, {"PickAndDrop", pad(GamepadButton::North)},
        {"Crouch", key(Key::C)}, {"Crouch", key(Key::LeftCtrl)}, {"Crouch", pad(GamepadButton::East)},
        {"Dive", key(Key::C)},
        {"AirDive", key(Key::Z)}, {"AirDive", key(Key::J)},
        {"Stomp", key(Key::X)}, {"Stomp", key(Key::K)},
        {"ReleaseLedge", key(Key::R)},
        {"Pause", key(Key::Escape)}, {"Pause", key(Key::P)}, {"Pause", pad(GamepadButton::Start)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        c.press(*input, true);
        rt.Frame(k_dt);
        EXPECT_TRUE(asset->FindAction(c.action)->WasPressedThisFrame());
        c.press(*input, false);
        // Lets the action see the release before the next row. Without this frame, Jump would pass
        // from Space to South between two frames, and South might not count as a new press.
        rt.Frame(k_dt);
    }

    struct Move { std::function<void(InputSystem&, bool)> hold; Vector2 expected; };
    // Both keys change before the same frame, so no frame sees the direction key without its
    // modifier.
    auto keys = [](Key modifier, Key k) {
        return [=](InputSystem& s, bool d) { s.keyboard().SetKey(modifier, d); s.keyboard().SetKey(k, d); };
    };
    // A modifier scales a deflection and makes none of its own: D alone reads {1, 0}, D with Left
    // Shift {0.5, 0}, and Left Shift alone {0, 0}.
    const Move moves[] = {
        {key(Key::D), {1, 0}}, {key(Key::Left), {-1, 0}}, {key(Key::W), {0, 1}},
        // Shift held: the walking deflection, on either set of keys.
        {keys(Key::LeftShift, Key::D), {0.5f, 0}}, {keys(Key::RightShift, Key::Left), {-0.5f, 0}},
        {key(Key::LeftShift), {0, 0}},
        {[](InputSystem& s, bool d) { s.gamepad().SetStick(GamepadStick::Left, d ? Vector2{1, 0} : Vector2{}); }, {1, 0}},
        {pad(GamepadButton::DpadLeft), {-1, 0}},
        {[](InputSystem& s, bool d) { s.touch().SetJoystick(d ? Vector2{0, -1} : Vector2{}); }, {0, -1}},
    };
    const InputAction* movement = asset->FindAction("Movement");
    for (const auto& m : moves) {
        m.hold(*input, true);
        rt.Frame(k_dt);
        // The expected components are 0, 0.5 and 1 with a sign, all exact in binary floating
        // point, so no tolerance is needed.
        EXPECT_EQ(movement->ReadVector2(), m.expected);
        // No frame is run after the release. The next row sets its control first, so the action
        // moves straight from one value to the next. That is enough here because ReadVector2 gives
        // the current value, while the press checks above depend on a change.
        m.hold(*input, false);
    }

    // The mouse moves for one frame and the stick for the next, so the active control has to pass
    // from one device to the other.
    input->mouse().AddDelta({3, 1});
    rt.Frame(k_dt);
    EXPECT_EQ(DeviceOf(*asset->FindAction("Look")), "Mouse");
    input->gamepad().SetStick(GamepadStick::Right, {0, 1});
    rt.Frame(k_dt);
    EXPECT_EQ(DeviceOf(*asset->FindAction("Look")), "Gamepad");
}

}  // namespace
