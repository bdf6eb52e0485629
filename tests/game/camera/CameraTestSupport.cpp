/*
 * Builds a throwaway asset directory from symbolic links and runs one headless game scene on it
 * per test. Load notes the global execution order, starts the runtime, loads the scene and looks
 * up the player and camera; the tests then step frames and move the player. TearDown drops the
 * runtime first, then puts back the time scale and execution order, which are global and would
 * leak into the next test.
 */
#include "CameraTestSupport.h"
#include "engine/assets/Schema.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace camera_test {

namespace {

// Links, not copies: the tests always see the assets as they are in the tree.
struct LinkedAssets {
    // The process id in the name keeps test processes that run side by side out of each other's
    // links.
    fs::path dir = fs::temp_directory_path() / ("stride-camera-assets-" + std::to_string(::getpid()));
    LinkedAssets() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* sub : {"input", "prefabs", "settings", "materials", "audio", "anim"})
            fs::create_directory_symlink(fs::path(STRIDE_DEFAULT_ASSET_DIR) / sub, dir / sub);
        for (const char* sub : {"scenes", "zones"})
            fs::create_directory_symlink(fs::path(STRIDE_FIXTURE_DIR) / "camera" / sub, dir / sub);
    }
    ~LinkedAssets() {
        std::error_code ec;
        // Removes the links, not the assets they point to; the error code keeps a failed removal
        // from throwing out of the destructor.
        fs::remove_all(dir, ec);
    }
};

const fs::path& AssetRoot() {
    static const LinkedAssets assets;
    return assets.dir;
}

}  // namespace

void CameraScene::Load(std::string_view scene) {
    m_savedPlayerOrder = engine::Registry::Get().ExecutionOrder("Player");
    m_savedCameraOrder = engine::Registry::Get().ExecutionOrder("PlayerCamera");
    rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{AssetRoot()});
    std::vector<engine::AssetError> errors;
    ASSERT_NE(rt->assets().Load("settings/ExecutionOrder.json", errors), nullptr);
    ASSERT_TRUE(rt->sceneManager().LoadSceneNow(scene, errors));
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    // May be null, as in a scene without a player, so only the camera is asserted.
    player = rt->FindFirstObjectOfType<Player>();
    cam = rt->FindFirstObjectOfType<PlayerCamera>();
    ASSERT_NE(cam, nullptr);
    engine::InputSystem::Get().gamepad().SetConnected(true);
    rt->Frame(k_dt);
}

void CameraScene::TearDown() {
    rt.reset();
    engine::Time::SetTimeScale(1);
    engine::Registry::Get().SetExecutionOrder("Player", m_savedPlayerOrder);
    engine::Registry::Get().SetExecutionOrder("PlayerCamera", m_savedCameraOrder);
}

void CameraScene::Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) rt->Frame(dt);
}

void CameraScene::PlaceUnsized(engine::Vector3 p) {
    // Shifts the transform by what the unsized position lacks, which keeps the offset between the
    // two.
    player->transform().SetPosition(player->transform().position() + (p - player->unsizedPosition()));
}

engine::Transform& CameraScene::mainCamera() const { return engine::Camera::main()->transform(); }

}  // namespace camera_test
