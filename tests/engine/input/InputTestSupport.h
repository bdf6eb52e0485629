/*
 * Gives input tests a fixture that owns a Runtime and hands out the four actions of an enabled
 * set, so that a test changes devices through input, calls Frame and then reads the actions.
 */
#pragma once
// A headless runtime over the input fixtures with the test action set loaded and enabled.

#include "engine/core/Runtime.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace input_test {

constexpr float k_dt = 1.0f / 60.0f;

// Puts one error on each line for the output of a failed assertion. No errors give an empty
// string.
inline std::string Errors(const std::vector<engine::AssetError>& errors) {
    std::string s;
    for (auto& e : errors) s += e.ToString() + "\n";
    return s;
}

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<engine::AssetError> errors;
        asset = rt.assets().Load<engine::InputActionAsset>("actions.json", errors);
        ASSERT_TRUE(asset) << Errors(errors);
        ASSERT_TRUE(errors.empty()) << Errors(errors);
        asset->Enable();
        input = &engine::InputSystem::Get();
        movement = asset->FindAction("Movement");
        jump = asset->FindAction("Jump");
        fire = asset->FindAction("Fire");
        look = asset->FindAction("Look");
        // Fatal, so no test body runs with a null action.
        ASSERT_TRUE(movement && jump && fire && look);
    }
    void Frame() { rt.Frame(k_dt); }

    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/input"}};
    engine::InputActionAsset* asset = nullptr;
    engine::InputSystem* input = nullptr;
    engine::InputAction *movement = nullptr, *jump = nullptr, *fire = nullptr, *look = nullptr;
};

// An action at rest has no active control. That reads as an empty name, so tests can compare it
// without a null check.
inline std::string DeviceOf(const engine::InputAction& a) {
    return a.activeControl() ? a.activeControl()->deviceName : "";
}
inline std::string ControlOf(const engine::InputAction& a) {
    return a.activeControl() ? a.activeControl()->name : "";
}

}  // namespace input_test
