#pragma once
// Stores and retrieves the save slots: slot n holds the GameData of mode n. Three interchangeable
// storage forms, chosen by the authored `mode`: one binary file per slot, one JSON file per slot, or
// one preference entry per slot (key "0" … "3", value the slot's JSON text). No cache: every load
// reads the storage again, every save writes at once and atomically (temporary file, flush, rename,
// folder flush; the preference store is written the same way right after each change).
//
// A slot that exists but cannot be read is logged, moved aside (the file renamed to
// `<name>.damaged-<UTC stamp>`, a preference value copied to the key `<n>.damaged-<UTC stamp>`),
// never overwritten, and read as none. A slot that cannot be read for another reason than its content
// (no permission, an I/O error), or a damaged one that cannot be moved aside, is read as none and
// left alone: saving to it is refused, with the reason in lastSaveError().

#include "game/flow/GameData.h"
#include "game/misc/Singleton.h"

#include "engine/assets/SchemaFwd.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KESTRELBAY::StrideKit {

class GameSaver : public Singleton<GameSaver> {
public:
    enum class Mode { Binary = 0, JSON = 1, PlayerPrefs = 2 };

    static constexpr int TotalSlots = 4;
    // Larger than any slot the game writes by far; a bigger file is damaged.
    static constexpr std::size_t k_maxSlotBytes = 16u << 20;
    // Room for the slot number, the extension and the suffix of a file kept aside within a file name.
    static constexpr std::size_t k_maxFileNameBytes = 200;
    static constexpr std::size_t k_maxExtensionBytes = 16;

    Mode mode = Mode::Binary;
    std::string fileName = "save";
    std::string binaryFileExtension = "data";

    // Defined after the enum's name table.
    static void Describe(engine::Schema<GameSaver>& s);

    // What a slot holds, without changing anything (the save tool shows damaged slots this way).
    struct Slot {
        // Unreadable: it exists but could not be read (its content is unknown, so it is no damage).
        enum class State { Empty, Filled, Damaged, Unreadable } state = State::Empty;
        std::optional<GameData> data;
        std::string reason;  // for Damaged and Unreadable
    };

    virtual void Save(const GameData& data, int index);
    virtual std::optional<GameData> Load(int index);
    virtual void Delete(int index);
    virtual std::array<std::optional<GameData>, TotalSlots> LoadList();

    Slot Inspect(int index) const;

    // Why the last save did not reach storage; empty when it did. The same for every saver of the
    // process, as all of them write the same slots.
    const std::string& lastSaveError() const { return s_lastSaveError; }
    static const std::string& LastSaveErrorOfRun() { return s_lastSaveError; }

    // Authored names stay one plain file inside the data folder, with room for the suffixes.
    static bool CheckFileName(const std::string& name, std::string& why);
    static bool CheckExtension(const std::string& extension, std::string& why);
    // The preference key of a slot in the preference form.
    static std::string PreferenceKey(int index) { return std::to_string(index); }
    // Empty when fileName or binaryFileExtension is not a plain name (see CheckFileName).
    virtual std::filesystem::path GetFilePath(int index) const;
    // Removes what saves killed mid-write left beside the files the slots live in (their temporaries,
    // and nothing else); done when the saver starts.
    void RemoveUnfinishedWrites() const;

protected:
    void Start() override;
    virtual void SaveBinary(const GameData& data, int index);
    virtual std::optional<GameData> LoadBinary(int index);
    virtual void SaveJSON(const GameData& data, int index);
    virtual std::optional<GameData> LoadJSON(int index);
    virtual void DeleteFile(int index);
    virtual void SavePlayerPrefs(const GameData& data, int index);
    virtual std::optional<GameData> LoadPlayerPrefs(int index);
    virtual void DeletePlayerPrefs(int index);

private:
    Slot InspectFile(int index) const;
    // What a save finds in the slot's file: the state and reason InspectFile gives, without decoding
    // bytes that are the ones this saver last found sound there.
    Slot InspectBeforeWrite(int index) const;
    void RememberSound(int index) const;
    Slot InspectPreference(int index) const;
    std::optional<GameData> LoadFile(int index);
    void WriteFile(int index, const std::string& bytes);
    // Records the outcome of a save (an empty `error` for success); logs failures.
    static void SaveDone(int index, std::string error);

    static inline std::string s_lastSaveError;

    // Kept between saves, so that a level-end save reuses their room.
    mutable std::string m_readBuffer;
    std::string m_writeBuffer;
    // Per slot, the file's bytes as last read and decoded without fault, or as last written.
    struct SoundBytes {
        bool known = false;
        Mode mode = Mode::Binary;
        std::string bytes;
    };
    mutable std::array<SoundBytes, TotalSlots> m_sound;
};

}  // namespace KESTRELBAY::StrideKit

template <>
struct engine::EnumTraits<KESTRELBAY::StrideKit::GameSaver::Mode> {
    static const std::vector<std::pair<const char*, KESTRELBAY::StrideKit::GameSaver::Mode>>& entries() {
        using M = KESTRELBAY::StrideKit::GameSaver::Mode;
        static const std::vector<std::pair<const char*, M>> e = {
            {"Binary", M::Binary}, {"JSON", M::JSON}, {"PlayerPrefs", M::PlayerPrefs}};
        return e;
    }
};
