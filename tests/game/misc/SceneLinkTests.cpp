/*
 * Plays small fixture scenes and checks when a scene link changes the active scene: by itself
 * after a delay, on a key press made while the scene is open, or on a button click.
 */
#include "game/misc/SceneLink.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

constexpr double k_dt = 1.0 / 60.0;

class SceneLinkTest : public ::testing::Test {
protected:
    void Open(const char* scene) {
        std::vector<AssetError> errors;
        ASSERT_TRUE(rt.sceneManager().LoadSceneNow(scene, errors));
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    std::string Active() { return rt.activeScene().name(); }

    Runtime rt{RuntimeOptions{STRIDE_FIXTURE_DIR "/scenelink"}};
};

TEST_F(SceneLinkTest, ATitleCardOpensTheNextSceneAfterItsDelay) {
    Open("title");
    Frames(20);
    EXPECT_EQ(Active(), "title");
    // The delay has to end between 20 frames, a third of a second, and 40 frames, two thirds.
    Frames(20);
    EXPECT_EQ(Active(), "menu");
}

TEST_F(SceneLinkTest, AMenuOpensItsSceneOnAFreshKeyPressOrAButton) {
    Keyboard& keys = InputSystem::Get().keyboard();
    keys.SetKey(Key::Enter, true);  // held from the scene before: not a press here
    Open("menu");
    Frames(3);
    EXPECT_EQ(Active(), "menu");
    // A frame with the key up makes the next SetKey a new press.
    keys.SetKey(Key::Enter, false);
    Frames(1);
    keys.SetKey(Key::Enter, true);
    Frames(2);
    EXPECT_EQ(Active(), "course");
    // Released so that only the button can open the course in the second half.
    keys.SetKey(Key::Enter, false);

    Open("menu");
    Frames(1);
    rt.FindObjectByName("button")->GetComponent<Button>()->Click();
    Frames(1);
    EXPECT_EQ(Active(), "course");
}

}  // namespace
