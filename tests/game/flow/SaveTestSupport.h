#pragma once
// Shared by the save tests: sample records, a headless runtime with a Game and a GameSaver writing
// into a private data folder, and a printable dump of a record for failure messages.

#include "game/flow/Game.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSaver.h"

#include "tests/engine/storage/StorageTestSupport.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace save_test {

using namespace KESTRELBAY::StrideKit;

// A slot with `levels` levels whose values all differ (fractional times, mixed stars, non-ASCII text).
GameData Sample(int levels = 3);
std::string Dump(const GameData& data);

// `levels[i]` per mode: level i of mode m has scene "m-i", locked from position `open[m]` on.
ModeLevelData Mode(Modes mode, int levels, int open);

// A runtime whose active scene holds one object with Game and GameSaver, the data folder a fresh
// temporary one and the preference store backed by a file in it.
class SaveWorld {
public:
    explicit SaveWorld(GameSaver::Mode mode = GameSaver::Mode::Binary, int levelsPerMode = 6);
    ~SaveWorld();

    engine::Runtime& runtime() { return *m_runtime; }
    Game& game() { return *m_game; }
    GameSaver& saver() { return *m_saver; }
    const std::filesystem::path& data() const { return m_dir.path(); }

private:
    storage_test::TempDir m_dir;
    std::unique_ptr<engine::Runtime> m_runtime;
    Game* m_game = nullptr;
    GameSaver* m_saver = nullptr;
};

}  // namespace save_test

#define EXPECT_SAME_DATA(a, b) EXPECT_TRUE((a).SameValues(b)) << save_test::Dump(a) << "\nvs\n" << save_test::Dump(b)
