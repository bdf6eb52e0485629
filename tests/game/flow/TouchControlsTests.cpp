// The game's on-screen controls under its full-screen overlays: a press on the stick or a button must
// reach the control, whatever else is drawn over the whole screen.

#include "engine/assets/SceneLoader.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(TouchControls, TheScreenFlashLetsPressesThroughToTheStick) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    rt.ReplaceActiveScene("touch", -1);
    Screen::SetSize(1280, 720);

    SceneObject& canvas = rt.CreateObject("Rig");
    canvas.AddComponent<Canvas>();
    SceneObject& stick = rt.CreateObject("Stick", &canvas.transform());
    auto& rect = stick.AddComponent<RectTransform>();
    rect.sizeDelta = {240, 240};
    rect.anchoredPosition = {-400, -200};
    stick.AddComponent<Image>();
    stick.AddComponent<OnScreenStick>().radius = 100;

    // The flash's canvas sorts above every other, over the whole screen.
    std::vector<AssetError> errors;
    auto* flash = rt.assets().Load<Prefab>("prefabs/gadgets/Flash.json", errors);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(Instantiate(*flash, Vector3::zero(), Quaternion::identity()), nullptr);
    rt.Frame(1.f / 60.f);

    const Vector2 centre = rect.screenRect().center();
    EXPECT_TRUE(UiInput::PointerDown(centre, 3));
    UiInput::PointerMove(centre + Vector2{0, 50}, 3);
    EXPECT_NEAR(InputSystem::Get().touch().joystick().value.y, 0.5f, 1e-3f) << "the stick follows the finger";
    UiInput::PointerUp(centre, 3);
    EXPECT_EQ(InputSystem::Get().touch().joystick().value.sqrMagnitude(), 0.f);
}
