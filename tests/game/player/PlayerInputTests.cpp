// What the player reads from its input: the cross-shaped dead zone, the lane axis, running.

#include "PlayerTestSupport.h"

#include "engine/input/DeadZone.h"
#include "engine/input/InputSystem.h"

using namespace player_test;

namespace {

// Sets keys, sticks, buttons and the mouse directly, steps a frame so the input is sampled, and
// compares what the input manager's getters return. Expected analogue values have been through the
// dead zone of 0.125, which the first test checks as a plain function. The running flag is state
// that outlives a read: the tests read the direction first, then GetRun, and clear the flag with
// GetRunUp before the next case.
TEST(CrossDeadZone, RemapsBySignAndMagnitude) {
    struct Case {
        float in, out;
    };
    // The rest of the range is stretched to start at 0: (0.5 - 0.125) / (1 - 0.125) = 0.4286, with
    // the sign kept. A value exactly at 0.125 still gives 0.
    for (const Case c : {Case{1, 1}, Case{-1, -1}, Case{0.5f, 0.4286f}, Case{-0.5f, -0.4286f}, Case{0.125f, 0},
                         Case{-0.125f, 0}, Case{0.1f, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(engine::CrossDeadZoneAxis(c.in, 0.125f), c.out, 1e-4f);
    }
}

using PlayerInput = PlayerScene;

TEST_F(PlayerInput, ShippedActionsBindEveryActionToKeyboardAndGamepad) {
    Load("flat");
    engine::InputActionAsset* actions = player->inputs()->actions.get();
    ASSERT_NE(actions, nullptr);
    // Checked before the loop, which then names the action at fault through its trace.
    ASSERT_TRUE(player->inputs()->ready()) << "all twelve found";
    using S = engine::InputBinding::Source;
    for (const char* name : {"Movement", "Run", "Jump", "Dive", "Spin", "PickAndDrop", "Crouch", "AirDive", "Stomp",
                             "ReleaseLedge", "Pause", "Look"}) {
        SCOPED_TRACE(name);
        const engine::InputAction* action = actions->FindAction(name);
        ASSERT_NE(action, nullptr);
        bool keyboard = false, gamepad = false;
        for (const engine::InputBinding& b : action->bindings()) {
            // A composite is put together from keys, so it counts as a keyboard binding just as a
            // single key does.
            keyboard = keyboard || b.source == S::Key || b.source == S::KeyComposite;
            gamepad = gamepad || b.source == S::GamepadButton || b.source == S::GamepadStick;
        }
        // "Run" is never read (running follows the deflection), so no key is spent on it.
        if (std::string_view(name) != "Run") {
            EXPECT_TRUE(keyboard);
        }
        EXPECT_TRUE(gamepad);
    }
    // Both kinds must be two-dimensional, because the manager reads a horizontal and a vertical
    // part from each.
    EXPECT_EQ(actions->FindAction("Movement")->kind(), engine::InputActionKind::Value2D);
    EXPECT_EQ(actions->FindAction("Look")->kind(), engine::InputActionKind::Value2D);
    EXPECT_FLOAT_EQ(actions->deadZone(), 0.125f);
}

TEST_F(PlayerInput, ShiftHeldLetsTheKeyboardWalkWhereTheKeysAloneRun) {
    using engine::Key;
    struct Case {
        std::vector<Key> keys;
        float raw;  // GetMovementDirection().z
        bool running;
    };
    Load("flat");
    PlayerInputManager& in = *player->inputs();
    engine::Keyboard& keyboard = engine::InputSystem::Get().keyboard();
    // With Shift a key reads 0.4286, the same as a stick at 0.5, which is too little to run. Shift
    // alone moves nothing.
    for (const Case& c : {Case{{Key::D}, 1, true}, Case{{Key::LeftShift, Key::D}, 0.4286f, false},
                          Case{{Key::RightShift, Key::Left}, -0.4286f, false}, Case{{Key::LeftShift}, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, " << c.raw);
        // The level is loaded once for all cases, so keys left down by the previous case would add
        // to this one.
        keyboard.ReleaseAll();
        for (Key k : c.keys) keyboard.SetKey(k, true);
        Frames(1);
        EXPECT_NEAR(in.GetMovementDirection().z, c.raw, 1e-4f);
        EXPECT_EQ(in.GetRun(), c.running);
        // Called only to clear the running flag, so that D alone does not leave it set for the
        // Shift cases.
        in.GetRunUp();
    }
    // Held long enough to reach top speed: the walking one with Shift, the running one without.
    keyboard.ReleaseAll();
    keyboard.SetKey(Key::LeftShift, true);
    keyboard.SetKey(Key::D, true);
    Frames(120);
    EXPECT_NEAR(player->lateralVelocity().magnitude(), stats().topSpeed, 0.05f);
    // D stays down; letting go of Shift is the only change, so the same walk speeds up into a run.
    keyboard.SetKey(Key::LeftShift, false);
    Frames(120);
    EXPECT_NEAR(player->lateralVelocity().magnitude(), stats().runningTopSpeed, 0.05f);
    keyboard.ReleaseAll();
}

TEST_F(PlayerInput, MovementIsTheStickHorizontalAlongWorldZ) {
    struct Case {
        float x, y;
        float raw;     // GetMovementDirection().z
        float camera;  // GetMovementCameraDirection().z
        bool running;
    };
    Load("flat");
    PlayerInputManager& in = *player->inputs();
    // The last case gives (0.95 - 0.125) / 0.875 = 0.9429 and runs; its vertical 0.3 is dropped,
    // as are the purely vertical cases.
    for (const Case c : {Case{1, 0, 1, 1, true}, Case{0.5f, 0, 0.4286f, 1, false}, Case{-0.5f, 0, -0.4286f, -1, false},
                         Case{0, 1, 0, 0, false}, Case{0, -1, 0, 0, false}, Case{-0.95f, 0.3f, -0.9429f, -1, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Stick(c.x, c.y);
        Frames(1);
        const engine::Vector3 raw = in.GetMovementDirection();
        EXPECT_EQ(in.GetRun(), c.running);
        const engine::Vector3 camera = in.GetMovementCameraDirection();
        EXPECT_NEAR(raw.z, c.raw, 1e-4f);
        EXPECT_EQ(raw.x, 0);
        EXPECT_EQ(raw.y, 0);
        // The camera direction has full length whatever the deflection: a stick at 0.5 reads
        // 0.4286 raw but 1 here.
        EXPECT_NEAR(camera.z, c.camera, 1e-4f);
        EXPECT_FALSE(in.GetRunUp());
        EXPECT_FALSE(in.GetRun()) << "cleared by GetRunUp";
    }
    // Look: the stick's axes cross over (x from its vertical, z from its horizontal).
    engine::InputSystem::Get().gamepad().SetStick(engine::GamepadStick::Right, {0.5f, -0.75f});
    Frames(1);
    const engine::Vector3 look = in.GetLookDirection();
    // The vertical -0.75 becomes -(0.75 - 0.125) / 0.875 = -0.7143 and lands in x; the horizontal
    // 0.5 becomes 0.4286 in z.
    EXPECT_NEAR(look.x, -0.7143f, 1e-4f);
    EXPECT_NEAR(look.z, 0.4286f, 1e-4f);
    EXPECT_FALSE(in.IsLookingWithMouse());
    // The mouse: its raw delta, not dead-zoned and not crossed over.
    engine::InputSystem::Get().gamepad().SetStick(engine::GamepadStick::Right, {0, 0});
    engine::InputSystem::Get().mouse().AddDelta({12, -3});
    Frames(1);
    EXPECT_TRUE(in.IsLookingWithMouse());
    // The horizontal 12 goes to x and the vertical -3 to z, the opposite assignment to the
    // stick's.
    EXPECT_EQ(in.GetLookDirection(), (engine::Vector3{12, 0, -3}));
}

TEST_F(PlayerInput, ButtonsReadPressedReleasedAndHeld) {
    Load("flat");
    PlayerInputManager& in = *player->inputs();
    Button(k_crouch, true);
    Button(k_spin, true);
    Frames(1);
    EXPECT_TRUE(in.GetCrouchAndCraw());
    EXPECT_TRUE(in.GetSpinDown());
    Frames(1);
    EXPECT_TRUE(in.GetCrouchAndCraw()) << "held";
    EXPECT_FALSE(in.GetSpinDown()) << "pressed only in its first frame";
    Button(k_jump, true);
    Frames(1);
    EXPECT_TRUE(in.GetJumpDown());
    Button(k_jump, false);
    Frames(1);
    EXPECT_TRUE(in.GetJumpUp());
    // Crouch is still held down here, so a false reading can only come from the manager being
    // disabled.
    in.SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(in.GetCrouchAndCraw()) << "a disabled input manager reads nothing";
}

}  // namespace
