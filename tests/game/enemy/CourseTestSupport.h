/*
 * Runs the real game prefabs in a small world that tests step by hand. A test spawns prefabs and
 * blocks, sets the stick or a button, and then runs frames; within the fixture, time passes
 * through Frames and FramesUntil, which Seconds and Tap follow or mirror. SetUp may be called
 * again inside a test for a new scene, after which the player must be spawned again, because the
 * stored pointer is not reset.
 */
#pragma once
// The game's own prefabs (player, enemies, platforms) in an empty scene over a flat floor, stepped
// headless; blocks, points and a gamepad to build and drive small courses.

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>

namespace course {

using namespace KESTRELBAY::StrideKit;

class CourseScene : public ::testing::Test {
protected:
    static constexpr double k_dt = 1.0 / 60.0;

    void SetUp() override {
        engine::Time::SetTimeScale(1);
        rt.ReplaceActiveScene("course", -1);
        // One unit thick and centred at -0.5, so its top is at y 0.
        floor = &Block("Floor", {0, -0.5f, 0}, {40, 1, 400});
        engine::InputSystem::Get().gamepad().SetConnected(true);
    }
    void TearDown() override {
        // The gamepad is reached through a global accessor, not held by the fixture, so input left
        // on could carry into the next test.
        Stick(0);
        for (auto b : {k_jump, k_spin, k_stomp, k_dive}) Button(b, false);
    }

    // Load errors are reported as failures without stopping the test; null comes back when no
    // prefab was loaded, so callers check the result.
    engine::SceneObject* Spawn(const char* prefab, engine::Vector3 position, float yaw = 0) {
        std::vector<engine::AssetError> errors;
        auto* p = rt.assets().Load<engine::Prefab>(prefab, errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        if (!p) return nullptr;
        return engine::Instantiate(*p, position, engine::Quaternion::Euler(0, yaw, 0));
    }
    // The player's capsule middle at `p`, facing +z; grounded after a frame or two.
    Player* SpawnPlayer(engine::Vector3 p, float yaw = 0) {
        engine::SceneObject* o = Spawn("prefabs/Player.json", p, yaw);
        player = o ? o->GetComponent<Player>() : nullptr;
        EXPECT_NE(player, nullptr);
        return player;
    }
    engine::BoxCollider& Block(const char* name, engine::Vector3 center, engine::Vector3 size, int layer = 0) {
        engine::SceneObject& o = rt.CreateObject(name);
        o.transform().SetPosition(center);
        o.SetLayer(layer);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.size = size;
        return box;
    }
    engine::Transform& Point(const char* name, engine::Vector3 at) {
        engine::SceneObject& o = rt.CreateObject(name);
        o.transform().SetPosition(at);
        return o.transform();
    }

    void Frames(int n, double dt = k_dt) {
        for (int i = 0; i < n; ++i) rt.Frame(dt);
    }
    // Rounds to the nearest frame: 0.3 s at 1/60 is 18 frames, even if the quotient falls just
    // short of 18.
    void Seconds(double s, double dt = k_dt) { Frames(static_cast<int>(s / dt + 0.5), dt); }
    // The condition is tested before each frame and once more after the last, so one met in the
    // final frame still counts.
    template <class F>
    bool FramesUntil(F done, int limit = 600, double dt = k_dt) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            rt.Frame(dt);
        }
        return done();
    }

    void Stick(float x) { engine::InputSystem::Get().gamepad().SetStick(engine::GamepadStick::Left, {x, 0}); }
    void Button(engine::GamepadButton b, bool down) { engine::InputSystem::Get().gamepad().SetButton(b, down); }
    // Takes two frames: one with the button down and one with it up, so a following tap is a new
    // press.
    void Tap(engine::GamepadButton b) {
        Button(b, true);
        Frames(1);
        Button(b, false);
        Frames(1);
    }
    std::string State() const {
        auto* current = player && player->states() ? player->states()->current() : nullptr;
        return current ? std::string(current->type().name()) : std::string();
    }
    PlayerStats& stats() { return *player->stats()->current(); }

    static constexpr auto k_jump = engine::GamepadButton::South;
    static constexpr auto k_spin = engine::GamepadButton::West;
    static constexpr auto k_stomp = engine::GamepadButton::LeftShoulder;
    static constexpr auto k_dive = engine::GamepadButton::East;

    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    engine::BoxCollider* floor = nullptr;
    Player* player = nullptr;
};

}  // namespace course
