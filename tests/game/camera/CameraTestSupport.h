#pragma once
// Headless lane scenes with the shipped player and camera prefabs: the game's own assets (prefabs,
// input, stats, execution order) under the scenes and zone asset of tests/fixtures/camera.

#include "game/camera/PlayerCamera.h"
#include "game/player/Player.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace camera_test {

using namespace KESTRELBAY::StrideKit;

class CameraScene : public ::testing::Test {
protected:
    void TearDown() override;

    // Loads a scene of tests/fixtures/camera with the shipped execution order, and runs its first frame.
    void Load(std::string_view scene);
    void Frames(int n, double dt = k_dt);

    // Keeps the player where the test puts it: no state steps, no motion, grounded or not as it was.
    void Freeze() { player->SetEnabled(false); }
    // Moves a frozen player so that its unsized position is at `p`.
    void PlaceUnsized(engine::Vector3 p);
    engine::Transform& mainCamera() const;
    engine::Transform* follower() const { return cam->target(); }

    static constexpr double k_dt = 1.0 / 60.0;

    std::unique_ptr<engine::Runtime> rt;
    Player* player = nullptr;
    PlayerCamera* cam = nullptr;

private:
    int m_savedPlayerOrder = 0, m_savedCameraOrder = 0;
};

}  // namespace camera_test
