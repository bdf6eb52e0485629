#pragma once
// Player preferences: a small typed key-value store kept in one JSON file.
//
// Each key holds an int, a float or a string; reading a key as another type gives the default (an int
// is not a float). The file is {"version":1,"entries":{"key":{"type":"int","value":3},…}} with keys in
// byte order, and is replaced atomically by Save. Floats survive a save and load bit for bit. Text that
// is not valid UTF-8 (in keys or values) is stored with U+FFFD in place of the bad bytes, from the start,
// so that a key means the same before and after a reload.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Preferences {
public:
    // The usual file name inside the persistent data folder.
    static constexpr const char* k_defaultFileName = "preferences.json";
    // Four save slots and a few settings are far below this; a larger file is damaged.
    static constexpr std::size_t k_maxFileBytes = 80u << 20;

    enum class LoadMode {
        Normal,
        // Reads only: nothing is moved aside, and Save refuses (tools that promise to change nothing).
        ReadOnly,
    };

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int def = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float def = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, std::string def = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the store to File() when anything changed since the last save or load. Returns false, and
    // logs why, when it cannot (no file set, or the write failed); the changes stay pending then.
    static bool Save();
    // Makes `file` the backing file and reads it, dropping unsaved changes. A missing file is an empty
    // store. A damaged one is logged and moved aside (see MoveAside); the entries that can still be read
    // are kept (the file is read entry by entry when it is no longer JSON), and each entry that cannot
    // is kept as text under `<key>.damaged-<UTC stamp>`. A file that cannot be read at all (no
    // permission, I/O error), or a damaged one that cannot be moved aside, is never written over:
    // Save refuses for as long as it is the backing file.
    static void Load(const std::filesystem::path& file, LoadMode mode = LoadMode::Normal);
    // What was wrong with the file at the last Load (empty when it read cleanly or was missing).
    static std::string LoadProblem();
    // Keys whose entries could not be read at the last Load.
    static std::vector<std::string> DamagedKeys();
    static std::filesystem::path File();

    // True when there are changes that Save would write.
    static bool HasUnsavedChanges();

    // Forgets every key and the backing file.
    static void ResetForTests();
};

}  // namespace engine
