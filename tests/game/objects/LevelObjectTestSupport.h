#pragma once
// Collectables and hazards met by the real player: fixture scenes of tests/fixtures/objects that place the
// game's own prefabs (player, coins, hazards) over a floor, built into the active scene of a runtime on
// the game's assets and stepped headless at 60 frames per second.

#include "game/player/Player.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/FileIO.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace levelobjects {

class LevelObjectScene : public ::testing::Test {
protected:
    static constexpr float k_dt = 1.0f / 60.0f;

    // tests/fixtures/objects/<name>.json
    void Load(const char* name) {
        const std::string file = std::string(STRIDE_FIXTURE_DIR "/objects/") + name + ".json";
        std::string text, error;
        ASSERT_TRUE(engine::ReadFile(file, text, &error)) << error;
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << file;
        engine::Scene& scene = rt.ReplaceActiveScene(name, -1);
        std::vector<engine::AssetError> errors;
        rt.BeginActivationBatch();
        engine::SceneLoader::BuildScene(doc, file, scene, rt.assets(), errors);
        rt.EndActivationBatch();
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        player = rt.FindFirstObjectOfType<KESTRELBAY::StrideKit::Player>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / k_dt + 0.5f)); }
    engine::SceneObject* Find(const char* name) const { return rt.FindObjectByName(name); }
    template <class T>
    T& Get(const char* name) {
        engine::SceneObject* o = Find(name);
        EXPECT_NE(o, nullptr) << name;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    // Places the player's capsule middle at `p`, at rest.
    void PlacePlayer(engine::Vector3 p) {
        player->transform().SetPosition(p - player->center());
        player->velocity = {};
    }
    std::string State() const {
        auto* current = player && player->states() ? player->states()->current() : nullptr;
        return current ? std::string(current->type().name()) : std::string();
    }

    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    KESTRELBAY::StrideKit::Player* player = nullptr;
};

}  // namespace levelobjects
