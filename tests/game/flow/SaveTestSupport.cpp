/*
 * Builds the records and the world that the save tests work on. Sample fills a slot from the level
 * index alone, so two calls with the same count give equal records, and Dump turns a record into
 * text for a failed comparison. SaveWorld first points the process-wide data path and preference
 * store at its own folder and then builds a runtime on them; its destructor undoes both. Two
 * worlds alive at once would overwrite each other's settings.
 */
#include "SaveTestSupport.h"

#include "engine/core/Application.h"
#include "engine/core/Preferences.h"

#include <cstdio>
#include <cstring>

namespace save_test {

GameData Sample(int levels) {
    GameData d;
    d.retries = 7;
    d.ModeName = "ADVANCE";
    d.createdAt = "12/23/2026 04:05:06";
    d.updatedAt = "01/02/2027 23:59:59";
    d.collectedCoins = 1234;
    d.isThisModeLocked = true;
    for (int i = 0; i < levels; ++i) {
        LevelData l;
        l.locked = i % 2 == 1;
        // Level 0 gets -3 coins, level 1 gets 14 and level 2 gets 31, so a negative number is
        // among the stored values.
        l.coins = i * 17 - 3;
        l.time = i == 0 ? 0.0f : 0.1f * static_cast<float>(i) + 61.7f;
        (*l.stars)[0] = i % 2 == 0;
        (*l.stars)[1] = i % 3 == 0;
        (*l.stars)[2] = i % 5 == 4;
        d.levels.push_back(l);
    }
    return d;
}

std::string Dump(const GameData& d) {
    std::string s = "retries " + std::to_string(d.retries) + ", ModeName \"" + d.ModeName + "\", createdAt \"" +
                    d.createdAt + "\", updatedAt \"" + d.updatedAt + "\", collectedCoins " +
                    std::to_string(d.collectedCoins) + ", locked " + (d.isThisModeLocked ? "yes" : "no") + "\n";
    for (const LevelData& l : d.levels) {
        std::uint32_t bits;
        // The time is printed as its raw bits, because floats that differ only in the last bit can
        // look alike in decimal text.
        std::memcpy(&bits, &l.time, 4);
        char time[16];
        std::snprintf(time, sizeof time, "%08x", bits);
        s += std::string("  level ") + (l.locked ? "locked" : "open") + " coins " + std::to_string(l.coins) +
             " time " + time + " stars ";
        for (bool b : *l.stars) s += b ? '1' : '0';
        s += "\n";
    }
    return s;
}

ModeLevelData Mode(Modes mode, int levels, int open) {
    ModeLevelData m;
    m.CurrentMode = mode;
    for (int i = 0; i < levels; ++i) {
        GameLevel l;
        l.LevelNumber = i;
        l.scene = std::to_string(static_cast<int>(mode)) + "-" + std::to_string(i);
        l.name = "Level " + std::to_string(i + 1);
        l.locked = i >= open;
        m.levels.push_back(std::move(l));
    }
    return m;
}

SaveWorld::SaveWorld(GameSaver::Mode mode, int levelsPerMode) {
    engine::Application::SetPersistentDataPath(m_dir.path());
    engine::Preferences::ResetForTests();
    engine::Preferences::Load(m_dir.path() / engine::Preferences::k_defaultFileName);
    m_runtime = std::make_unique<engine::Runtime>();
    engine::SceneObject& o = m_runtime->CreateObject("Game");
    // Authored before creation, as a scene would.
    auto game = std::make_unique<Game>();
    for (int m = 0; m < 4; ++m) game->modeLevelsData.push_back(Mode(static_cast<Modes>(m), levelsPerMode, 1));
    m_game = static_cast<Game*>(&o.AddComponent(std::move(game)));
    auto saver = std::make_unique<GameSaver>();
    saver->mode = mode;
    m_saver = static_cast<GameSaver*>(&o.AddComponent(std::move(saver)));
}

SaveWorld::~SaveWorld() {
    // The runtime goes first, while the path and store it was built on are still set; m_game and
    // m_saver dangle from here on.
    m_runtime.reset();
    engine::Preferences::ResetForTests();
    engine::Application::SetPersistentDataPath({});
}

}  // namespace save_test
