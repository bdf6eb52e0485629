#pragma once
// Headless scenes with the shipped player prefab: the game's own assets (prefab, input, stats) under
// the scenes of tests/fixtures/player_motion, and a gamepad to drive the player.

#include "game/player/Player.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Gamepad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace player_test {

using namespace KESTRELBAY::StrideKit;

// An asset root that holds the shipped assets and the player test scenes; made once per test run.
const std::filesystem::path& AssetRoot();

class PlayerScene : public ::testing::Test {
protected:
    void TearDown() override;

    // Loads a scene of tests/fixtures/player_motion and finds its player.
    void Load(std::string_view scene);
    void Frames(int n, double dt = k_dt);
    // Frames until `done` holds (true) or `limit` frames have passed (false).
    template <class F>
    bool FramesUntil(F done, int limit = 600, double dt = k_dt) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            rt->Frame(dt);
        }
        return done();
    }

    // The left stick's horizontal axis (vertical with `y`).
    void Stick(float x, float y = 0);
    void Button(engine::GamepadButton button, bool down);
    // Down for one frame, then up for one frame.
    void Tap(engine::GamepadButton button);

    std::string_view State() const;
    template <class S>
    bool In() const {
        return player->states()->IsCurrentOfType<S>();
    }
    PlayerStats& stats() { return *player->stats()->current(); }
    // Height of the capsule's bottom.
    float Bottom() const { return player->position().y - player->height() * 0.5f; }
    engine::SceneObject* Find(const char* name) const { return rt->FindObjectByName(name); }

    static constexpr double k_dt = 1.0 / 60.0;
    static constexpr auto k_jump = engine::GamepadButton::South;
    static constexpr auto k_crouch = engine::GamepadButton::East;
    static constexpr auto k_spin = engine::GamepadButton::West;
    static constexpr auto k_pick = engine::GamepadButton::North;
    static constexpr auto k_airDive = engine::GamepadButton::RightShoulder;
    static constexpr auto k_stomp = engine::GamepadButton::LeftShoulder;

    std::unique_ptr<engine::Runtime> rt;
    Player* player = nullptr;
};

}  // namespace player_test
