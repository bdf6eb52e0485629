// A fall in the sandbox, into a pit or off the end of the course, lands in its kill zone and brings
// the player back at the last checkpoint passed (the start before any), as often as it happens.

#include "game/objects/Checkpoint.h"
#include "game/player/Player.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

using namespace engine;
using KESTRELBAY::StrideKit::Checkpoint;
using KESTRELBAY::StrideKit::Player;

namespace {

// Drops the player at `from` and lets it fall; true once it is back somewhere near `expected`.
bool FallsAndComesBack(Runtime& rt, Player& player, Vector3 from, Vector3 expected) {
    player.transform().SetPosition(from);
    bool fell = false;
    for (int i = 0; i < 60 * 6; ++i) {
        rt.Frame(1.0 / 60.0);
        const Vector3 p = player.transform().position();
        fell = fell || p.y < -5;
        if (fell && (p - expected).magnitude() < 1.5f && player.isAlive()) return true;
    }
    return false;
}

TEST(SandboxFall, APitAndTheEndOfTheCourseRespawnAtTheCheckpoint) {
    Runtime rt{RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    std::vector<AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("sandbox", errors));
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    for (int i = 0; i < 5; ++i) rt.Frame(1.0 / 60.0);
    Player* player = rt.FindFirstObjectOfType<Player>();
    Checkpoint* checkpoint = rt.FindFirstObjectOfType<Checkpoint>();
    ASSERT_TRUE(player && checkpoint);
    const Vector3 start = player->transform().position();

    // The gap after the gentle slope, before any checkpoint: back at the start.
    EXPECT_TRUE(FallsAndComesBack(rt, *player, {0, 1, 36}, start)) << "fell into the first pit";

    // Through the checkpoint, then off the far end of the course: back at the checkpoint.
    const Vector3 flag = checkpoint->transform().position();
    player->transform().SetPosition(flag + Vector3{0, 1, 0});
    for (int i = 0; i < 10; ++i) rt.Frame(1.0 / 60.0);
    ASSERT_TRUE(checkpoint->activated());
    EXPECT_TRUE(FallsAndComesBack(rt, *player, {0, 1, 440}, flag + Vector3{0, 1, 0})) << "fell past the end";
    // Practice costs nothing: falls into the gap after the pole, more than the retries a level gives,
    // still come back.
    for (int fall = 0; fall < 4; ++fall)
        EXPECT_TRUE(FallsAndComesBack(rt, *player, {0, 1, 134.5f}, flag + Vector3{0, 1, 0})) << "fall " << fall;
}

}  // namespace
