#pragma once
// Level flow scenes built in code: a Game holding a small level list per mode, a saver writing JSON slots
// into a fresh data directory, and the level singletons. Frames are stepped headless at 60 per second.

#include "game/flow/Game.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelScore.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace levelflow {

using namespace KESTRELBAY::StrideKit;

constexpr float k_dt = 1.0f / 60.0f;

// Debug lines of the log, for the analytics events the level sends.
class LogCapture {
public:
    LogCapture() {
        m_id = engine::Log::AddSink([this](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { engine::Log::RemoveSink(m_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The analytics events logged so far, in order ("NAME" or "NAME number").
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        const std::string prefix = "analytics event ";
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
        return out;
    }

    std::vector<std::string> lines;

private:
    int m_id = 0;
};

class LevelFlowScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Unique to this process: suites of other checkouts may run on the same machine at once.
        m_dataDir = std::filesystem::temp_directory_path() /
                    ("stride_levelflow_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dataDir);
        engine::Application::SetPersistentDataPath(m_dataDir);
        engine::Time::SetTimeScale(1);
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        engine::Application::SetPersistentDataPath({});
        std::filesystem::remove_all(m_dataDir);
    }

    // Game (kept across loads) with `levelsPerMode` levels in each of the four modes, level 0 open, and
    // a JSON saver on the same object. Every slot exists, as the mode screen makes sure.
    Game& MakeGame(int levelsPerMode = 5) {
        engine::SceneObject& o = rt.CreateObject("Game");
        game = &o.AddComponent<Game>();
        saver = &o.AddComponent<GameSaver>();
        saver->mode = GameSaver::Mode::JSON;
        game->modeLevelsData.resize(4);
        for (int m = 0; m < 4; ++m) {
            game->modeLevelsData[static_cast<std::size_t>(m)].CurrentMode = static_cast<Modes>(m);
            auto& levels = game->modeLevelsData[static_cast<std::size_t>(m)].levels;
            levels.resize(static_cast<std::size_t>(levelsPerMode));
            for (int n = 0; n < levelsPerMode; ++n) {
                levels[static_cast<std::size_t>(n)].LevelNumber = n;
                levels[static_cast<std::size_t>(n)].locked = n != 0;
                levels[static_cast<std::size_t>(n)].scene = "gameplay";
            }
            GameData data = GameData::Create(ModeText(m));
            data.isThisModeLocked = m != 0;
            saver->Save(data, m);
        }
        return *game;
    }
    // Chooses a mode and level the way the screens do: the slot (made first when missing, as the mode
    // screen does) is loaded into the mode's list.
    void Choose(Modes mode, int level) {
        game->CurrentMode = mode;
        auto data = saver->Load(mode);
        if (!data) {
            data = GameData::Create(ModeText(mode));
            saver->Save(*data, mode);
        }
        game->LoadState(mode, *data);
        game->CurrentLevelNumber = level;
    }
    LevelScore& MakeScore() {
        score = &rt.CreateObject("Score").AddComponent<LevelScore>();
        return *score;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Frame(k_dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / k_dt + 0.5f)); }

    engine::Runtime rt{engine::RuntimeOptions{.assetRoot = STRIDE_DEFAULT_ASSET_DIR}};
    Game* game = nullptr;
    GameSaver* saver = nullptr;
    LevelScore* score = nullptr;

private:
    std::filesystem::path m_dataDir;
};

}  // namespace levelflow
