#pragma once
// Ghost recordings made in code, and scratch folders unique to the test process.

#include "game/assist/AssistSettings.h"
#include "game/flow/Game.h"
#include "game/flow/LevelFinisher.h"
#include "game/flow/LevelPauser.h"
#include "game/flow/LevelScore.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostRecording.h"
#include "game/player/Player.h"

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace ghost_test {

// A run of `frames` frames at 60 a second along the lane: running, a jump now and then, three states
// and one parameter of each kind.
inline GhostRecording MakeRecording(int frames, float time = -1) {
    using engine::AnimatorParameterType;
    GhostRecording r;
    r.mode = TUTORIAL;
    r.level = 3;
    r.time = time >= 0 ? time : static_cast<float>(frames) / 60.f;
    r.stateNames = {"IdlePlayerState", "WalkPlayerState", "FallPlayerState"};
    r.parameters = {{engine::Animator::StringToHash("Lateral Speed"), AnimatorParameterType::Float},
                    {engine::Animator::StringToHash("State"), AnimatorParameterType::Int},
                    {engine::Animator::StringToHash("Is Grounded"), AnimatorParameterType::Bool},
                    {engine::Animator::StringToHash("On State Changed"), AnimatorParameterType::Trigger}};
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / 60.f;
        const float hop = std::fmod(t, 2.f) < 0.6f ? std::sin(std::fmod(t, 2.f) / 0.6f * 3.14159f) * 2.5f : 0.f;
        GhostPose p;
        p.position = {0.05f, 1.006f + hop, t * 7.5f};
        p.rotation = engine::Quaternion::identity();
        p.skinRotation = engine::Quaternion::Euler(0, 0, hop > 0 ? 5.f : 0.f);
        p.state = i == 0 ? 0 : (hop > 0 ? 2 : 1);
        const int32_t values[] = {GhostRecording::StoredFloat(i == 0 ? 0.f : 7.5f), p.state, hop > 0 ? 0 : 1, i / 120};
        r.AddFrame(static_cast<int64_t>(std::llround((i + 1) * 1e6 / 60.0)), p, values);
    }
    return r;
}

// A folder of its own for a test, removed afterwards.
struct ScratchDir {
    explicit ScratchDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("stride-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::filesystem::path path;
};

// The gameplay scene played headless at 60 frames a second in a data folder of its own, with every
// static choice the ghosts and assists keep (next kind, command-line ghost, assist override, the
// preference store) back at its default before and after.
class GhostLevelScene : public ::testing::Test {
protected:
    static constexpr double k_dt = 1.0 / 60.0;

    void SetUp() override {
        ResetStatics();
        engine::Application::SetPersistentDataPath(m_data.path);
        engine::Preferences::Load(m_data.path / "preferences.json");
    }
    void TearDown() override {
        rt.reset();
        ResetStatics();
        engine::Application::SetPersistentDataPath({});
    }
    static void ResetStatics() {
        if (engine::InputSystem* input = engine::InputSystem::TryGet()) input->StopReplay();
        if (auto* pauser = KESTRELBAY::StrideKit::LevelPauser::instance()) pauser->Pause(false);
        engine::Time::SetTimeScale(1);
        GhostRace::SetNextKind(GhostRace::Kind::Race);
        GhostRace::SetGhost(nullptr);
        AssistSettings::Override(std::nullopt);
        engine::Preferences::ResetForTests();
    }

    // A fresh runtime with the gameplay scene, `mode` level `level` chosen before its first frame.
    void Load(Modes mode, int level) {
        rt.reset();
        rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR});
        std::vector<engine::AssetError> errors;
        rt->assets().Load("settings/ExecutionOrder.json", errors);
        ASSERT_TRUE(rt->sceneManager().LoadSceneNow("gameplay", errors));
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        game = KESTRELBAY::StrideKit::Game::instance();
        ASSERT_NE(game, nullptr);
        game->CurrentMode = mode;
        game->CurrentLevelNumber = level;
        player = rt->FindFirstObjectOfType<KESTRELBAY::StrideKit::Player>();
        ASSERT_NE(player, nullptr);
    }
    // Input from a replay file from the next frame on.
    void StartReplay(const std::filesystem::path& file) {
        std::vector<engine::AssetError> errors;
        auto replay = engine::Replay::Load(file, errors);
        ASSERT_NE(replay, nullptr);
        engine::InputSystem::Get().StartReplay(std::move(replay));
    }
    bool ReplayFinished() const {
        const engine::Replay* replay = engine::InputSystem::Get().replay();
        return !replay || replay->finished();
    }
    void Frames(int n, double dt = k_dt) {
        for (int i = 0; i < n; ++i) rt->Frame(dt);
    }
    KESTRELBAY::StrideKit::LevelScore* score() const { return KESTRELBAY::StrideKit::LevelScore::instance(); }

    ScratchDir m_data{std::string("ghost-level-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::unique_ptr<engine::Runtime> rt;
    KESTRELBAY::StrideKit::Game* game = nullptr;
    KESTRELBAY::StrideKit::Player* player = nullptr;
};

}  // namespace ghost_test
