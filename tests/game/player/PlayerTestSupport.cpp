/*
 * Puts together a temporary asset root from links and drives a headless runtime over it, one frame
 * at a time. Load comes first in a test, since the runtime and player that the other helpers use
 * don't exist before it. Stick and Button only set the gamepad's state; the player acts on it when
 * Frames or Tap runs a frame.
 */
#include "PlayerTestSupport.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace player_test {

namespace {

// Links, not copies: the tests always see the assets as they are in the tree.
struct LinkedAssets {
    fs::path dir = fs::temp_directory_path() / ("stride-player-assets-" + std::to_string(::getpid()));
    LinkedAssets() {
        // A leftover directory from an earlier process with the same id would make creating the
        // links fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* sub : {"input", "prefabs", "settings", "materials", "audio", "anim"})
            fs::create_directory_symlink(fs::path(STRIDE_DEFAULT_ASSET_DIR) / sub, dir / sub);
        // Scenes come from the fixtures, so the shipped ones can't be loaded by name under this
        // root.
        fs::create_directory_symlink(fs::path(STRIDE_FIXTURE_DIR) / "player_motion" / "scenes", dir / "scenes");
    }
    // Takes an error code because an exception leaving a destructor would end the process.
    // Removing the directory deletes the links, not what they point to.
    ~LinkedAssets() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

const fs::path& AssetRoot() {
    static const LinkedAssets assets;
    return assets.dir;
}

void PlayerScene::TearDown() {
    // The old runtime goes first; the time scale is static, outlives it and would otherwise leak
    // into the next test.
    rt.reset();
    engine::Time::SetTimeScale(1);
}

void PlayerScene::Load(std::string_view scene) {
    rt.reset();
    engine::Time::SetTimeScale(1);
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{AssetRoot()});
    std::vector<engine::AssetError> errors;
    ASSERT_TRUE(rt->sceneManager().LoadSceneNow(scene, errors));
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    player = rt->FindFirstObjectOfType<Player>();
    ASSERT_NE(player, nullptr);
    engine::InputSystem::Get().gamepad().SetConnected(true);
    // Start-up runs in the first frame: states, stats and input are there from then on.
    rt->Frame(k_dt);
    ASSERT_NE(player->stats()->current(), nullptr);
    ASSERT_NE(player->states()->current(), nullptr);
}

void PlayerScene::Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) rt->Frame(dt);
}

void PlayerScene::Stick(float x, float y) {
    engine::InputSystem::Get().gamepad().SetStick(engine::GamepadStick::Left, {x, y});
}

void PlayerScene::Button(engine::GamepadButton button, bool down) {
    engine::InputSystem::Get().gamepad().SetButton(button, down);
}

void PlayerScene::Tap(engine::GamepadButton button) {
    Button(button, true);
    Frames(1);
    Button(button, false);
    Frames(1);
}

std::string_view PlayerScene::State() const {
    const auto* current = player->states()->current();
    return current ? current->type().name() : std::string_view();
}

}  // namespace player_test
