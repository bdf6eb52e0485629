#pragma once
// Gadgets met by the real player: the game's own player and gadget prefabs, instantiated into an empty
// scene over a flat floor, stepped headless at 60 frames per second.

#include "game/player/Player.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <string>

namespace gadgets {

class PlayerGadgetScene : public ::testing::Test {
protected:
    static constexpr float k_dt = 1.0f / 60.0f;

    void SetUp() override {
        rt.ReplaceActiveScene("gadgets", -1);
        engine::SceneObject& floor = rt.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().size = {40, 1, 400};
    }

    engine::SceneObject* Spawn(const char* prefab, engine::Vector3 position, float yaw = 0) {
        std::vector<engine::AssetError> errors;
        auto* p = rt.assets().Load<engine::Prefab>(prefab, errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        if (!p) return nullptr;
        return engine::Instantiate(*p, position, engine::Quaternion::Euler(0, yaw, 0));
    }
    // The player standing on the floor at (x, z); its capsule's middle is its object's position.
    KESTRELBAY::StrideKit::Player* SpawnPlayer(float z) {
        engine::SceneObject* o = Spawn("prefabs/Player.json", {0, 1, z});
        player = o ? o->GetComponent<KESTRELBAY::StrideKit::Player>() : nullptr;
        EXPECT_NE(player, nullptr);
        return player;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    std::string State() const {
        auto* current = player && player->states() ? player->states()->current() : nullptr;
        return current ? std::string(current->type().name()) : std::string();
    }
    void Stick(float x) {
        engine::Gamepad& pad = engine::InputSystem::Get().gamepad();
        pad.SetConnected(true);
        pad.SetStick(engine::GamepadStick::Left, {x, 0});
    }

    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    KESTRELBAY::StrideKit::Player* player = nullptr;
};

}  // namespace gadgets
