// stride save list | stride save show N [--json]: the save slots as the game would load them, read
// with the storage form the game's scenes author (their GameSaver), without changing anything: a
// damaged slot is reported, not moved aside.

#include "app/Options.h"
#include "app/Setup.h"
#include "game/flow/GameLevel.h"
#include "game/flow/GameSaver.h"

#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

using KESTRELBAY::StrideKit::GameData;
using KESTRELBAY::StrideKit::GameLevel;
using KESTRELBAY::StrideKit::GameSaver;
using KESTRELBAY::StrideKit::LevelData;

namespace {

// Copies the storage settings of the first GameSaver authored in the build scenes into `out`. Scenes
// are built without running anything, as validation does. False when no scene has one.
bool FindAuthoredSaver(engine::Runtime& rt, GameSaver& out) {
    std::vector<engine::AssetError> errors;
    if (!rt.sceneManager().LoadBuildList(errors)) return false;
    for (const std::string& name : rt.sceneManager().buildList()) {
        nlohmann::json doc;
        const std::string file = "scenes/" + name + ".json";
        if (!engine::SceneLoader::ReadJson(rt.assets(), file, doc, errors)) continue;
        engine::Scene scratch(name, -1);
        rt.BeginActivationBatch();
        engine::SceneLoader::BuildScene(doc, file, scratch, rt.assets(), errors);
        const GameSaver* found = nullptr;
        for (const auto& object : scratch.objects())
            if ((found = object->GetComponent<GameSaver>())) break;
        if (found) {
            out.mode = found->mode;
            out.fileName = found->fileName;
            out.binaryFileExtension = found->binaryFileExtension;
        }
        rt.DiscardActivationBatch();
        if (found) return true;
    }
    return false;
}

// Slot text is valid UTF-8 once read; only control characters need escaping for a terminal.
std::string Shown(const std::string& text) {
    static const char k_hex[] = "0123456789abcdef";
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string FormName(const GameSaver& saver) {
    switch (saver.mode) {
        case GameSaver::Mode::JSON: return "JSON form, " + saver.GetFilePath(0).parent_path().string();
        case GameSaver::Mode::PlayerPrefs: return "preference form, keys 0-3 of " + engine::Preferences::File().string();
        default: return "binary form, " + saver.GetFilePath(0).parent_path().string();
    }
}

std::string Where(const GameSaver& saver, int index) {
    if (saver.mode == GameSaver::Mode::PlayerPrefs) return "preference " + GameSaver::PreferenceKey(index);
    return saver.GetFilePath(index).filename().string();
}

std::string Stars(const LevelData& level) {
    std::string out;
    for (bool s : *level.stars) out += s ? '*' : '-';
    return out;
}

void PrintSummary(int index, const GameData& d) {
    std::cout << "slot " << index << ": " << Shown(d.ModeName) << (d.isThisModeLocked ? " (locked)" : "")
              << ", retries " << d.retries << ", coins " << d.TotalCoins() << ", stars " << d.TotalStars()
              << ", created " << Shown(d.createdAt) << ", updated " << Shown(d.updatedAt) << "\n";
}

void PrintDetails(int index, const GameSaver& saver, const GameData& d) {
    std::cout << "slot " << index << " (" << Where(saver, index) << ")\n"
              << "  mode: " << Shown(d.ModeName) << (d.isThisModeLocked ? " (locked)" : "") << "\n"
              << "  retries: " << d.retries << "\n"
              << "  coins: " << d.TotalCoins() << " (collected coins " << d.collectedCoins << ")\n"
              << "  stars: " << d.TotalStars() << "\n"
              << "  created: " << Shown(d.createdAt) << "\n"
              << "  updated: " << Shown(d.updatedAt) << "\n"
              << "  levels: " << d.levels.size() << "\n";
    for (std::size_t i = 0; i < d.levels.size(); ++i) {
        const LevelData& l = d.levels[i];
        std::cout << "    " << i << ": " << (l.locked ? "locked" : "open") << ", coins " << l.coins << ", time "
                  << (l.time == 0 ? std::string("none") : GameLevel::FormattedTime(l.time)) << ", stars "
                  << Stars(l) << "\n";
    }
}

const char* StateName(const GameSaver::Slot& slot) {
    return slot.state == GameSaver::Slot::State::Unreadable ? "unreadable" : "damaged";
}

// As the saver sees it, except that in the preference form a slot lost with a damaged store is damaged,
// not empty: the store was read without changing it, so nothing was kept aside yet.
GameSaver::Slot InspectSlot(const GameSaver& saver, int index) {
    GameSaver::Slot slot = saver.Inspect(index);
    if (saver.mode != GameSaver::Mode::PlayerPrefs || slot.state != GameSaver::Slot::State::Empty) return slot;
    const std::string problem = engine::Preferences::LoadProblem();
    if (problem.empty()) return slot;
    const auto damaged = engine::Preferences::DamagedKeys();
    const bool lost = std::find(damaged.begin(), damaged.end(), GameSaver::PreferenceKey(index)) != damaged.end();
    if (lost) {
        slot.state = GameSaver::Slot::State::Damaged;
        slot.reason = "preference " + GameSaver::PreferenceKey(index) + " cannot be read: " + problem;
    } else if (damaged.empty()) {
        // Nothing of the store could be read entry by entry: whether the slot exists is unknown.
        slot.state = GameSaver::Slot::State::Unreadable;
        slot.reason = "the preference store cannot be read: " + problem;
    }
    return slot;
}

}  // namespace

int RunSaveTool(const Options& o) {
    auto rt = StartEngine(o, true);
    if (!rt) return 1;
    GameSaver saver;
    if (!FindAuthoredSaver(*rt, saver))
        engine::Log::Debug("no GameSaver in the build scenes: reading the binary form with its default names");

    if (o.saveList) {
        std::cout << "save slots (" << FormName(saver) << ")\n";
        for (int i = 0; i < GameSaver::TotalSlots; ++i) {
            GameSaver::Slot slot = InspectSlot(saver, i);
            if (slot.state == GameSaver::Slot::State::Filled) PrintSummary(i, *slot.data);
            else if (slot.state != GameSaver::Slot::State::Empty)
                std::cout << "slot " << i << ": " << StateName(slot) << ": " << Shown(slot.reason) << "\n";
            else std::cout << "slot " << i << ": empty\n";
        }
        return 0;
    }

    GameSaver::Slot slot = InspectSlot(saver, o.saveSlot);
    if (slot.state == GameSaver::Slot::State::Empty) {
        std::cerr << "slot " << o.saveSlot << ": empty (" << Where(saver, o.saveSlot) << ")\n";
        return 1;
    }
    if (slot.state != GameSaver::Slot::State::Filled) {
        std::cerr << "slot " << o.saveSlot << ": " << StateName(slot) << ": " << Shown(slot.reason) << "\n";
        return 1;
    }
    if (o.saveJson) std::cout << slot.data->ToJson() << "\n";
    else PrintDetails(o.saveSlot, saver, *slot.data);
    return 0;
}
