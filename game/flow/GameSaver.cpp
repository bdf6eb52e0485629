#include "game/flow/GameSaver.h"

#include "engine/assets/Schema.h"

#include "game/flow/GameDataJson.h"
#include "game/flow/NrbfFormat.h"

#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

#include <ctime>
#include <system_error>

namespace KESTRELBAY::StrideKit {

namespace fs = std::filesystem;

void GameSaver::Describe(engine::Schema<GameSaver>& s) {
    s.Field("mode", &GameSaver::mode);
    s.Field("fileName", &GameSaver::fileName);
    s.Field("binaryFileExtension", &GameSaver::binaryFileExtension);
    s.Operation("Delete", &GameSaver::Delete);
}

namespace {

bool ValidIndex(int index, const char* what) {
    if (index >= 0 && index < GameSaver::TotalSlots) return true;
    engine::Log::Error(std::string("cannot ") + what + " save slot " + std::to_string(index) + ": slots are 0 to " +
                       std::to_string(GameSaver::TotalSlots - 1));
    return false;
}

void SavePreferences(int index) {
    // Written at once: a slot kept only in memory would be lost with a crash.
    if (!engine::Preferences::Save())
        engine::Log::Error("save slot " + std::to_string(index) + " is set but the preference store could not be written");
}

}  // namespace

void GameSaver::Save(const GameData& data, int index) {
    if (!ValidIndex(index, "write")) return;
    switch (mode) {
        case Mode::JSON: SaveJSON(data, index); break;
        case Mode::PlayerPrefs: SavePlayerPrefs(data, index); break;
        default: SaveBinary(data, index); break;
    }
}

std::optional<GameData> GameSaver::Load(int index) {
    if (!ValidIndex(index, "read")) return std::nullopt;
    switch (mode) {
        case Mode::JSON: return LoadJSON(index);
        case Mode::PlayerPrefs: return LoadPlayerPrefs(index);
        default: return LoadBinary(index);
    }
}

void GameSaver::Delete(int index) {
    if (!ValidIndex(index, "delete")) return;
    if (mode == Mode::PlayerPrefs) DeletePlayerPrefs(index);
    else DeleteFile(index);
}

std::array<std::optional<GameData>, GameSaver::TotalSlots> GameSaver::LoadList() {
    std::array<std::optional<GameData>, TotalSlots> list;
    for (int i = 0; i < TotalSlots; ++i) list[static_cast<std::size_t>(i)] = Load(i);
    return list;
}

fs::path GameSaver::GetFilePath(int index) const {
    const std::string extension = mode == Mode::JSON ? "json" : binaryFileExtension;
    return engine::Application::persistentDataPath() / (fileName + "_" + std::to_string(index) + "." + extension);
}

void GameSaver::Start() { RemoveUnfinishedWrites(); }

void GameSaver::RemoveUnfinishedWrites() const {
    if (mode != Mode::PlayerPrefs) {
        for (int i = 0; i < TotalSlots; ++i) engine::RemoveStaleTemporaries(GetFilePath(i));
    } else if (const fs::path store = engine::Preferences::File(); !store.empty()) {
        engine::RemoveStaleTemporaries(store);  // the slots live in the preference store's file
    }
}

GameSaver::Slot GameSaver::Inspect(int index) const {
    if (index < 0 || index >= TotalSlots) return {};
    return mode == Mode::PlayerPrefs ? InspectPreference(index) : InspectFile(index);
}

GameSaver::Slot GameSaver::InspectFile(int index) const {
    Slot slot;
    const fs::path path = GetFilePath(index);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return slot;
    slot.state = Slot::State::Damaged;
    if (status.type() != fs::file_type::regular) {
        slot.reason = "not a regular file";
        return slot;
    }
    const auto size = fs::file_size(path, ec);
    if (ec) {
        slot.reason = "cannot read its size: " + ec.message();
        return slot;
    }
    if (size > k_maxSlotBytes) {
        slot.reason = "the file has " + std::to_string(size) + " bytes, more than any save";
        return slot;
    }
    std::string bytes, error;
    if (!engine::ReadFile(path, bytes, &error)) {
        slot.reason = error;
        return slot;
    }
    GameDataRead read = mode == Mode::JSON ? ReadGameDataJson(bytes) : ReadGameDataNrbf(bytes);
    if (!read.data) {
        slot.reason = read.error;
        return slot;
    }
    slot.state = Slot::State::Filled;
    slot.data = std::move(read.data);
    return slot;
}

GameSaver::Slot GameSaver::InspectPreference(int index) const {
    Slot slot;
    const std::string key = PreferenceKey(index);
    if (!engine::Preferences::HasKey(key)) return slot;
    slot.state = Slot::State::Damaged;
    const std::string missing = "\x01";  // not valid JSON: tells a string entry from one of another type
    const std::string text = engine::Preferences::GetString(key, missing);
    if (text == missing) {
        slot.reason = "preference " + key + " does not hold text";
        return slot;
    }
    GameDataRead read = ReadGameDataJson(text);
    if (!read.data) {
        slot.reason = read.error;
        return slot;
    }
    slot.state = Slot::State::Filled;
    slot.data = std::move(read.data);
    return slot;
}

std::optional<GameData> GameSaver::LoadFile(int index) {
    Slot slot = InspectFile(index);
    if (slot.state == Slot::State::Damaged) {
        const fs::path path = GetFilePath(index);
        engine::Log::Error("save slot " + std::to_string(index) + " (" + path.string() + ") cannot be read: " + slot.reason);
        // Kept for recovery; the next save of this slot starts a new file.
        engine::MoveAside(path, "damaged save slot: " + slot.reason);
    }
    return std::move(slot.data);
}

void GameSaver::WriteFile(int index, const std::string& bytes) {
    std::string error;
    if (!engine::WriteFileAtomic(GetFilePath(index), bytes, &error))
        engine::Log::Error("cannot write save slot " + std::to_string(index) + ": " + error);
}

void GameSaver::SaveBinary(const GameData& data, int index) { WriteFile(index, WriteGameDataNrbf(data)); }

std::optional<GameData> GameSaver::LoadBinary(int index) { return LoadFile(index); }

void GameSaver::SaveJSON(const GameData& data, int index) { WriteFile(index, data.ToJson()); }

std::optional<GameData> GameSaver::LoadJSON(int index) { return LoadFile(index); }

void GameSaver::DeleteFile(int index) {
    std::error_code ec;
    const fs::path path = GetFilePath(index);
    if (!fs::remove(path, ec) && ec)
        engine::Log::Error("cannot delete save slot " + std::to_string(index) + " (" + path.string() + "): " + ec.message());
}

void GameSaver::SavePlayerPrefs(const GameData& data, int index) {
    engine::Preferences::SetString(PreferenceKey(index), data.ToJson());
    SavePreferences(index);
}

std::optional<GameData> GameSaver::LoadPlayerPrefs(int index) {
    Slot slot = InspectPreference(index);
    if (slot.state == Slot::State::Damaged) {
        const std::string key = PreferenceKey(index);
        std::string aside = key + ".damaged-" + engine::UtcStamp();
        for (int n = 1; engine::Preferences::HasKey(aside); ++n) aside = key + ".damaged-" + engine::UtcStamp() + "-" + std::to_string(n);
        engine::Log::Error("save slot " + std::to_string(index) + " (preference " + key + ") cannot be read: " +
                           slot.reason + "; kept as preference " + aside);
        engine::Preferences::SetString(aside, engine::Preferences::GetString(key));
        engine::Preferences::DeleteKey(key);
        SavePreferences(index);
    }
    return std::move(slot.data);
}

void GameSaver::DeletePlayerPrefs(int index) {
    const std::string key = PreferenceKey(index);
    if (!engine::Preferences::HasKey(key)) return;
    engine::Preferences::DeleteKey(key);
    SavePreferences(index);
}

}  // namespace KESTRELBAY::StrideKit
