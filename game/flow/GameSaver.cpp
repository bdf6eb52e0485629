/*
 * Saves, loads, inspects and deletes slots in whichever form `mode` selects. Both file forms share
 * LoadFile and WriteFile and differ in encoding and extension; the preference form has methods of
 * its own. Loads and saves first classify the slot as Empty, Filled, Damaged or Unreadable, and
 * that state decides whether its data is returned, its content is moved aside or a write is
 * refused. File bytes known to decode are kept in m_sound, so that a later save can skip decoding
 * them. A save ends in SaveDone, which sets what lastSaveError returns.
 */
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
    // GetFilePath runs the checks given here again, because the fields are public and code can set
    // them directly.
    s.Field("fileName", &GameSaver::fileName, &GameSaver::CheckFileName);
    s.Field("binaryFileExtension", &GameSaver::binaryFileExtension, &GameSaver::CheckExtension);
    s.Operation("Delete", &GameSaver::Delete);
}

namespace {

bool ValidIndex(int index, const char* what) {
    if (index >= 0 && index < GameSaver::TotalSlots) return true;
    engine::Log::Error(std::string("cannot ") + what + " save slot " + std::to_string(index) + ": slots are 0 to " +
                       std::to_string(GameSaver::TotalSlots - 1));
    return false;
}

bool SavePreferences(int index) {
    // Written at once: a slot kept only in memory would be lost with a crash.
    if (engine::Preferences::Save()) return true;
    engine::Log::Error("save slot " + std::to_string(index) + " is set but the preference store could not be written");
    return false;
}

}  // namespace

bool GameSaver::CheckFileName(const std::string& name, std::string& why) {
    return engine::IsPlainFileName(name, k_maxFileNameBytes, &why);
}

bool GameSaver::CheckExtension(const std::string& extension, std::string& why) {
    // May be empty ("save_0."), but stays part of one file name.
    return extension.empty() || engine::IsPlainFileName(extension, k_maxExtensionBytes, &why);
}

void GameSaver::SaveDone(int index, std::string error) {
    // Logged before the move below takes the text out of `error`. A success stores an empty text,
    // which clears the failure of an earlier save.
    if (!error.empty()) engine::Log::Error("cannot write save slot " + std::to_string(index) + ": " + error);
    s_lastSaveError = std::move(error);
}

void GameSaver::Save(const GameData& data, int index) {
    if (index < 0 || index >= TotalSlots) {
        SaveDone(index, "slots are 0 to " + std::to_string(TotalSlots - 1));
        return;
    }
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

// The slot is not inspected first, so a damaged one is removed rather than kept aside.
void GameSaver::Delete(int index) {
    if (!ValidIndex(index, "delete")) return;
    if (mode == Mode::PlayerPrefs) DeletePlayerPrefs(index);
    else DeleteFile(index);
}

std::array<std::optional<GameData>, GameSaver::TotalSlots> GameSaver::LoadList() {
    std::array<std::optional<GameData>, TotalSlots> list;
    // Goes through Load, so a damaged slot is moved aside here too, and its element is left
    // without a value just like that of an empty slot.
    for (int i = 0; i < TotalSlots; ++i) list[static_cast<std::size_t>(i)] = Load(i);
    return list;
}

fs::path GameSaver::GetFilePath(int index) const {
    std::string why;
    // The extension counts only outside JSON mode, which uses "json" whatever binaryFileExtension
    // holds. Slot 2 with the default names gives save_2.data, or save_2.json in JSON mode. The
    // text in `why` is dropped here; InspectFile works it out again.
    if (!CheckFileName(fileName, why) || (mode != Mode::JSON && !CheckExtension(binaryFileExtension, why))) return {};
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
    if (path.empty()) {
        std::string why;
        if (!CheckFileName(fileName, why)) why = "fileName \"" + fileName + "\": " + why;
        else if (CheckExtension(binaryFileExtension, why); !why.empty()) why = "binaryFileExtension \"" + binaryFileExtension + "\": " + why;
        // A bad name counts as Unreadable, not Damaged: there is no file to move aside, and
        // WriteFile refuses such a slot.
        slot.state = Slot::State::Unreadable;
        slot.reason = why;
        return slot;
    }
    std::string& bytes = m_readBuffer;
    std::string error;
    // Forgotten before the read, since the old bytes say nothing about what is found now;
    // RememberSound sets it again only after a decode without fault.
    m_sound[static_cast<std::size_t>(index)].known = false;
    engine::ReadFailure failure = engine::ReadFailure::None;
    if (!engine::ReadFile(path, bytes, &error, k_maxSlotBytes, &failure)) {
        // Missing leaves the slot Empty, its default state. Only Damaged lets a later step move
        // the file aside, so a file that could not be read for another reason stays where it is.
        // The size limit is 16 << 20, or 16777216 bytes.
        switch (failure) {
            case engine::ReadFailure::Missing: return slot;
            case engine::ReadFailure::Unreadable: slot.state = Slot::State::Unreadable; break;
            case engine::ReadFailure::TooLarge: slot.state = Slot::State::Damaged; error = "larger than " + std::to_string(k_maxSlotBytes) + " bytes, more than any save"; break;
            default: slot.state = Slot::State::Damaged; error = "not a regular file"; break;
        }
        slot.reason = error;
        return slot;
    }
    slot.state = Slot::State::Damaged;
    GameDataRead read = mode == Mode::JSON ? ReadGameDataJson(bytes) : ReadGameDataNrbf(bytes);
    if (!read.data) {
        slot.reason = read.error;
        return slot;
    }
    slot.state = Slot::State::Filled;
    slot.data = std::move(read.data);
    RememberSound(index);
    return slot;
}

void GameSaver::RememberSound(int index) const {
    SoundBytes& sound = m_sound[static_cast<std::size_t>(index)];
    // Must follow directly on a good decode, while m_readBuffer still holds this slot's file;
    // reading another slot overwrites it.
    sound.bytes.assign(m_readBuffer);
    // Compared before the bytes are relied on: the other file form uses another decoder, so bytes
    // sound in one mode prove nothing in the other.
    sound.mode = mode;
    sound.known = true;
}

GameSaver::Slot GameSaver::InspectBeforeWrite(int index) const {
    const SoundBytes& sound = m_sound[static_cast<std::size_t>(index)];
    const fs::path path = GetFilePath(index);
    if (sound.known && sound.mode == mode && !path.empty()) {
        engine::ReadFailure failure = engine::ReadFailure::None;
        // The same bytes decode the same way: sound again.
        if (engine::ReadFile(path, m_readBuffer, nullptr, k_maxSlotBytes, &failure) && m_readBuffer == sound.bytes) {
            // No data is filled in, as WriteFile looks only at the state and the reason.
            Slot slot;
            slot.state = Slot::State::Filled;
            return slot;
        }
    }
    return InspectFile(index);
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
    const fs::path path = GetFilePath(index);
    if (slot.state == Slot::State::Damaged) {
        engine::Log::Error("save slot " + std::to_string(index) + " (" + path.string() + ") cannot be read: " + slot.reason);
        // Kept for recovery; the next save of this slot starts a new file. One that cannot be kept
        // is not written over either (WriteFile looks again).
        engine::MoveAside(path, "damaged save slot: " + slot.reason);
    } else if (slot.state == Slot::State::Unreadable) {
        engine::Log::Error("save slot " + std::to_string(index) + " (" + path.string() + ") cannot be read: " + slot.reason +
                           "; it is left as it is and not written over");
    }
    // Only a Filled slot carries data, so empty, damaged and unreadable slots all come back as
    // nullopt; Inspect is the way to tell them apart.
    return std::move(slot.data);
}

void GameSaver::WriteFile(int index, const std::string& bytes) {
    // What is there now decides: a slot is only replaced when it is empty, readable, or kept aside.
    const Slot existing = InspectBeforeWrite(index);
    const fs::path path = GetFilePath(index);
    if (existing.state == Slot::State::Unreadable) {
        SaveDone(index, path.empty() ? existing.reason
                                     : "'" + path.string() + "' cannot be read (" + existing.reason +
                                           "), so it is not written over");
        return;
    }
    // MoveAside is tried only for a damaged slot. An empty result means the file could not be kept
    // aside, and writing now would destroy its content.
    if (existing.state == Slot::State::Damaged && engine::MoveAside(path, "damaged save slot: " + existing.reason).empty()) {
        SaveDone(index, "'" + path.string() + "' is damaged (" + existing.reason +
                            ") and cannot be kept aside, so it is not written over");
        return;
    }
    std::string error;
    // Cleared before the write, so that a failed one leaves no claim about the file and the next
    // save inspects it in full.
    m_sound[static_cast<std::size_t>(index)].known = false;
    if (!engine::WriteFileAtomic(path, bytes, &error)) {
        SaveDone(index, error);
        return;
    }
    SoundBytes& sound = m_sound[static_cast<std::size_t>(index)];
    // Bytes just encoded and written count as sound without decoding; if the next save finds them
    // unchanged, it skips the decoder.
    sound.bytes.assign(bytes);
    sound.mode = mode;
    sound.known = true;
    SaveDone(index, {});
}

void GameSaver::SaveBinary(const GameData& data, int index) {
    // Encoded into m_writeBuffer and not m_readBuffer, because WriteFile may fill the latter with
    // the old file before it writes these bytes.
    WriteGameDataNrbf(data, m_writeBuffer);
    WriteFile(index, m_writeBuffer);
}

std::optional<GameData> GameSaver::LoadBinary(int index) { return LoadFile(index); }

// WriteFile takes the path and the check of the old content from `mode`, so this relies on being
// called in JSON mode, as Save does.
void GameSaver::SaveJSON(const GameData& data, int index) { WriteFile(index, data.ToJson()); }

std::optional<GameData> GameSaver::LoadJSON(int index) { return LoadFile(index); }

void GameSaver::DeleteFile(int index) {
    std::error_code ec;
    const fs::path path = GetFilePath(index);
    if (path.empty()) {
        engine::Log::Error("cannot delete save slot " + std::to_string(index) + ": " + InspectFile(index).reason);
        return;
    }
    // remove returns false with no error code when the file is absent, so deleting an empty slot
    // logs nothing. m_sound needs no reset: the next save finds no file to compare and inspects
    // the slot anew.
    if (!fs::remove(path, ec) && ec)
        engine::Log::Error("cannot delete save slot " + std::to_string(index) + " (" + path.string() + "): " + ec.message());
}

void GameSaver::SavePlayerPrefs(const GameData& data, int index) {
    // A damaged entry is kept aside under its own key first, as a load would.
    if (InspectPreference(index).state == Slot::State::Damaged) (void)LoadPlayerPrefs(index);
    engine::Preferences::SetString(PreferenceKey(index), data.ToJson());
    SaveDone(index, SavePreferences(index) ? std::string()
                                           : "the preference store '" + engine::Preferences::File().string() +
                                                 "' could not be written (see the log)");
}

std::optional<GameData> GameSaver::LoadPlayerPrefs(int index) {
    Slot slot = InspectPreference(index);
    if (slot.state == Slot::State::Damaged) {
        const std::string key = PreferenceKey(index);
        std::string aside = key + ".damaged-" + engine::UtcStamp();
        // Tries names until one is free, so that an older copy is not overwritten: the stamped
        // name alone, then with -1, -2 and so on.
        for (int n = 1; engine::Preferences::HasKey(aside); ++n) aside = key + ".damaged-" + engine::UtcStamp() + "-" + std::to_string(n);
        engine::Log::Error("save slot " + std::to_string(index) + " (preference " + key + ") cannot be read: " +
                           slot.reason + "; kept as preference " + aside);
        engine::Preferences::SetString(aside, engine::Preferences::GetString(key));
        // The copy is set before the key is deleted, and a single write then stores both changes.
        engine::Preferences::DeleteKey(key);
        SavePreferences(index);
    }
    return std::move(slot.data);
}

void GameSaver::DeletePlayerPrefs(int index) {
    const std::string key = PreferenceKey(index);
    // Without this check, deleting an empty slot would still write the whole store.
    if (!engine::Preferences::HasKey(key)) return;
    engine::Preferences::DeleteKey(key);
    SavePreferences(index);
}

}  // namespace KESTRELBAY::StrideKit
