#pragma once
// Headless scenes of the gadget tests: a runtime on tests/fixtures/objects, a scene loaded by name,
// frames stepped at 60 per second.

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <gtest/gtest.h>

namespace gadgets {

constexpr float k_dt = 1.0f / 60.0f;

class GadgetScene : public ::testing::Test {
protected:
    void Load(const char* scene) {
        std::vector<engine::AssetError> errors;
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow(scene, errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / k_dt + 0.5f)); }
    engine::SceneObject& Find(const char* name) {
        engine::SceneObject* o = rt.FindObjectByName(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T>
    T& Get(const char* name) {
        T* c = Find(name).GetComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }

    engine::Runtime rt{engine::RuntimeOptions{STRIDE_FIXTURE_DIR "/objects"}};
};

}  // namespace gadgets
