// The sandbox's zones section driven by its recorded input: once in this process, watching each piece
// on the way (a hit that shakes, mud, the lift, ice, the floating box, the sound volume, the thrower,
// the obstacle's timer, overlapping camera zones), and twice through the game's own command line,
// which must give the same report both times.

#include "game/camera/CameraShakeSimple.h"
#include "game/camera/CameraTriggers.h"
#include "game/camera/PlayerCamera.h"
#include "game/objects/Buoyancy.h"
#include "game/objects/Volume.h"
#include "game/player/Player.h"
#include "game/setpieces/ProjectilesThrower.h"

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;
using KESTRELBAY::StrideKit::Buoyancy;
using KESTRELBAY::StrideKit::Player;
using KESTRELBAY::StrideKit::PlayerCamera;
using KESTRELBAY::StrideKit::Volume;

namespace {

const std::string k_assets = STRIDE_DEFAULT_ASSET_DIR;
const std::string k_replay = k_assets + "/replays/sandbox.json";  // the whole course: this section comes last
// Subtracted from the player's z to get a position local to the section, in which the sampling
// windows below are written.
constexpr float k_sectionZ = 354.4315f;  // where the section's root stands

// Samples the player, camera and props after every fixed 1/60 s frame. Each piece is measured only
// in the stretch of the section where it acts, and the extremes are compared with the expected
// behaviour once the input has run out.
TEST(SandboxZonesReplay, CrossesTheZonesSectionMeetingEveryPiece) {
    Runtime rt{RuntimeOptions{.assetRoot = k_assets}};
    std::vector<AssetError> errors;
    ASSERT_TRUE(rt.sceneManager().LoadSceneNow("sandbox", errors));
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    auto loaded = Replay::Load(k_replay, errors);
    ASSERT_NE(loaded, nullptr);
    Replay& replay = InputSystem::Get().StartReplay(std::move(loaded));

    Player* player = rt.FindFirstObjectOfType<Player>();
    PlayerCamera* cam = rt.FindFirstObjectOfType<PlayerCamera>();
    CameraShakeSimple* shaker = CameraShakeSimple::instance();
    SceneObject* floater = rt.FindObjectByName("FloatingBox");
    SceneObject* soundVolume = rt.FindObjectByName("zone_sound");
    SceneObject* obstacle = rt.FindObjectByName("zone_obstacle");
    SceneObject* thrower = rt.FindObjectByName("zone_thrower");
    ASSERT_TRUE(player && cam && shaker && floater && soundVolume && obstacle && thrower);
    int soundEnters = 0, hurts = 0, frames = 0;
    soundVolume->GetComponent<Volume>()->onEnter.AddListener([&] { ++soundEnters; });
    player->playerEvents.OnHurt.AddListener([&] { ++hurts; });
    Animator* obstacleAnimator = obstacle->GetComponent<Animator>();
    ASSERT_NE(obstacleAnimator, nullptr);

    // Minima start high and maxima start at 0, so a stretch the player never crosses leaves a
    // value that fails its check: mudSlowest would stay at 100, far above the 4.5 allowed.
    float maxGain = 0, mudSlowest = 100, iceFastest = 0, highest = 0, floaterLowest = 100;
    float farthest = 0, nearest = 100, inBothGoal = 0;
    while (!replay.finished()) {
        const Vector3 before = player->transform().position();
        rt.Frame(1.0 / 60.0);
        const Vector3 p = player->transform().position();
        // At a world z of 362.4315, for example, local is 8, which lies inside the mud window.
        const float local = p.z - k_sectionZ;
        // Distance per frame times 60 frames gives units per second: a step of 0.125 is a run at
        // 7.5. Moving backwards gives a negative speed.
        const float speed = (p.z - before.z) * 60;
        maxGain = std::max(maxGain, shaker->amplitudeGain());
        // The window bounds keep speeds from outside the mud out of the minimum, where any slower
        // moment elsewhere on the course would hide the effect.
        if (local > 7 && local < 9.5f) mudSlowest = std::min(mudSlowest, speed);
        if (local > 26 && local < 40) iceFastest = std::max(iceFastest, speed);
        // Heights before this point are left out, so nothing earlier on the course can stand in
        // for the lift.
        if (local > 15) highest = std::max(highest, p.y);
        // The first 60 frames, one second of play, are skipped so that the box's initial settling
        // does not count as sinking.
        if (++frames > 60) floaterLowest = std::min(floaterLowest, floater->transform().position().y);
        if (local > 40 && local < 54) farthest = std::max(farthest, cam->maxDistance);
        // Overwritten each frame, so the value kept is the one from the last frame in the overlap,
        // after the second zone has been entered.
        if (local > 55 && local < 57.5f) inBothGoal = cam->maxDistance;
        // Measured beyond the overlap, where only the second zone should still set the distance.
        if (local > 59 && local < 65) nearest = std::min(nearest, cam->maxDistance);
        ASSERT_TRUE(player->isAlive());
    }

    EXPECT_EQ(hurts, 1) << "the hazard hit once; the player jumped it after";
    EXPECT_FLOAT_EQ(maxGain, 5) << "the hit shook the camera";
    // Read after the last frame, so the shake has to have died away completely and not merely
    // weakened.
    EXPECT_EQ(shaker->amplitudeGain(), 0) << "and the shake ended";
    EXPECT_EQ(soundEnters, 1);
    // Half of 7.5 is 3.75, so the limit of 4.5 leaves some room while a full-speed run still
    // fails.
    EXPECT_LT(mudSlowest, 4.5f) << "mud halved a 7.5 run";
    EXPECT_GT(highest, 7.5f) << "the lift carried the player above the upper deck (top 6)";
    EXPECT_GT(iceFastest, 8.5f) << "ice let the player run past its top speed";
    EXPECT_GT(floaterLowest, -1.0f) << "the box floats instead of sinking to the basin";
    EXPECT_LT(floater->transform().position().y, 0.3f) << "and sits in the water";
    EXPECT_FLOAT_EQ(farthest, 24) << "the zone over the drop pulls the camera back";
    EXPECT_FLOAT_EQ(inBothGoal, 18) << "inside both zones, the one entered last";
    EXPECT_FLOAT_EQ(nearest, 18) << "leaving the first keeps the one still around the player";
    // Compared with the camera's own default instead of a number, so retuning that default does
    // not break the check.
    EXPECT_FLOAT_EQ(cam->maxDistance, cam->defaultCameraDistance) << "out of both: the defaults";
    EXPECT_GT(obstacleAnimator->TriggerCount("Timer"), 3) << "the obstacle's timer fired, again and again";
    int rocks = 0;
    // Each match adds 1, as true converts to 1. Only objects named Rock without a parent count, so
    // a rock still attached to something else is left out, and so is one no longer in the scene
    // when the run ends.
    for (auto& o : rt.activeScene().objects()) rocks += o->name() == "Rock" && !o->transform().parent();
    EXPECT_GE(rocks, 3) << "the thrower lobbed rocks";
    // The player has to end beyond z 424.4315, past the last camera window, which closes at local
    // 65.
    EXPECT_GT(player->transform().position().z, k_sectionZ + 70);
}

nlohmann::json RunGame(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stride_e2e_zones_" + name);
    // These folders stay behind after the test, so clearing them here keeps an old report from
    // being read as the new one and gives each run empty save data.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string report = (dir / "r.json").string();
    const std::string command = std::string(STRIDE_BINARY) + " --data-dir " + (dir / "data").string() +
                                " --scene sandbox --headless --replay " + k_replay + " --report " + report + " > " +
                                (dir / "out.txt").string() + " 2>&1";
    // A failing exit code is only recorded. The function still returns whatever it can parse, and
    // the caller's is_object check ends the test if that is not a report.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(report);
    return nlohmann::json::parse(in, nullptr, false);
}

// Two separate processes play the same input, each from empty save data, so any difference between
// their reports comes from the game itself.
TEST(SandboxZonesReplay, TheGameCrossesTheSectionTheSameWayEveryRun) {
    nlohmann::json first = RunGame("first");
    nlohmann::json second = RunGame("second");
    ASSERT_TRUE(first.is_object());
    ASSERT_TRUE(second.is_object());
    EXPECT_GT(first["player"]["position"][2].get<double>(), k_sectionZ + 70) << first.dump();
    EXPECT_TRUE(first["player"]["alive"].get<bool>());
    EXPECT_EQ(first["player"]["health"], 2) << "one hit on the way";
    // Real elapsed time is the one field expected to differ, so it is removed before the exact
    // comparison.
    first.erase("wall_seconds");
    second.erase("wall_seconds");
    EXPECT_EQ(first, second);
}

}  // namespace
