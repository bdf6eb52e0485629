#pragma once
// The shipped player prefab, with its model, sounds and effects, on a row of floors: untagged ground
// behind the origin, then grass (z 0..30) and wood (z 30..60), and a water volume far behind. Stepped
// headless at 60 frames per second and driven with a gamepad.

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace presentation_test {

using namespace KESTRELBAY::StrideKit;

class PresentationScene : public ::testing::Test {
protected:
    static constexpr float k_dt = 1.0f / 60.0f;
    static constexpr engine::Vector3 k_water{0, 2, -50};  // middle of the water volume

    void SetUp() override {
        engine::Time::SetTimeScale(1);
        rt.ReplaceActiveScene("presentation", -1);
        Floor("Plain", -50, 100, "Untagged");
        Floor("Grass", 15, 30, "Surface/Grass");
        Floor("Wood", 45, 30, "Surface/Wood");
        engine::SceneObject& water = rt.CreateObject("Water");
        water.SetTag("Volume/Water");
        water.transform().SetPosition(k_water);
        auto& box = water.AddComponent<engine::BoxCollider>();
        box.size = {10, 4, 10};
        box.SetTrigger(true);
        engine::InputSystem::Get().gamepad().SetConnected(true);
    }
    void TearDown() override {
        Stick(0);
        for (auto b : {k_jump, k_crouch, k_spin, k_pause}) Button(b, false);
        engine::Time::SetTimeScale(1);
    }

    // The player's capsule middle at `p`; its components start in the next frame, so fields set on them
    // before it count as authored.
    Player* SpawnPlayer(engine::Vector3 p) {
        std::vector<engine::AssetError> errors;
        auto* prefab = rt.assets().Load<engine::Prefab>("prefabs/Player.json", errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        if (!prefab) return nullptr;
        engine::SceneObject* o = engine::Instantiate(*prefab, p, engine::Quaternion::identity());
        player = o ? o->GetComponent<Player>() : nullptr;
        EXPECT_NE(player, nullptr);
        // Presentation in water is seen standing on the pool's floor: without its swim state the player
        // notices the water but does not float up to the surface.
        if (auto* manager = o ? o->GetComponent<PlayerStateManager>() : nullptr)
            std::erase(manager->states, std::string("KESTRELBAY.StrideKit.SwimPlayerState"));
        return player;
    }
    engine::AudioClip* Clip(const char* path) {
        std::vector<engine::AssetError> errors;
        auto* c = rt.assets().Load<engine::AudioClip>(path, errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        return c;
    }
    engine::AudioSource& Source() const { return *player->GetComponent<engine::AudioSource>(); }
    // The clips of the one-shots asked for since `fromCount` one-shots had been played.
    std::vector<std::string> OneShotsSince(uint64_t fromCount) const {
        std::vector<std::string> paths;
        for (uint64_t n = fromCount + 1; n <= Source().oneShotCount(); ++n) {
            const auto* shot = Source().oneShot(n);
            paths.push_back(shot && shot->clip ? shot->clip->path() : std::string("?"));
        }
        return paths;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    template <class F>
    bool FramesUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            rt.Frame(k_dt);
        }
        return done();
    }
    void Stick(float x, float y = 0) { engine::InputSystem::Get().gamepad().SetStick(engine::GamepadStick::Left, {x, y}); }
    void Button(engine::GamepadButton b, bool down) { engine::InputSystem::Get().gamepad().SetButton(b, down); }
    void Tap(engine::GamepadButton b) {
        Button(b, true);
        Frames(1);
        Button(b, false);
        Frames(1);
    }
    template <class S>
    bool In() const {
        return player->states()->IsCurrentOfType<S>();
    }
    engine::SceneObject* Find(const char* name) const { return rt.FindObjectByName(name); }

    static constexpr auto k_jump = engine::GamepadButton::South;
    static constexpr auto k_crouch = engine::GamepadButton::East;
    static constexpr auto k_spin = engine::GamepadButton::West;
    static constexpr auto k_pause = engine::GamepadButton::Start;

    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    Player* player = nullptr;

private:
    void Floor(const char* name, float centreZ, float length, const char* tag) {
        engine::SceneObject& floor = rt.CreateObject(name);
        floor.SetTag(tag);
        floor.transform().SetPosition({0, -0.5f, centreZ});
        floor.AddComponent<engine::BoxCollider>().size = {40, 1, length};
    }
};

}  // namespace presentation_test
