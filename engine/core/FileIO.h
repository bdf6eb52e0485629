#pragma once
// Whole-file reads and crash-safe replacement of files.
//
// Every file the game writes goes through WriteFileAtomic: the bytes land in a temporary file in the
// same folder, are flushed to disk and renamed over the target, so a crash leaves either the old file
// or the new one, never a mix. Failures are returned with a message naming the path and the OS error.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Bounds of every file read from outside: larger files are refused before they are read, JSON nested
// deeper is refused before it is built (readers, copies and dumps of JSON recurse per level).
constexpr std::size_t k_maxReadBytes = 64u << 20;
constexpr int k_maxJsonDepth = 128;

// Why a read failed: a file that is absent or cannot be opened is not the same as one whose content
// is wrong, and callers that keep damaged files aside must not move a file they could not read.
enum class ReadFailure { None, Missing, NotRegular, TooLarge, Unreadable, Content };

// Replaces `path` with `bytes`, creating missing parent folders. A replaced file keeps its permissions.
// On failure the old file is untouched, no temporary file is left and `error` says what went wrong.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temporary files of `target` that WriteFileAtomic left when its process died mid-write:
// only names it makes, only regular files, only of processes no longer running. Returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& target);

// Reads the whole file into `out` (cleared on failure). Only regular files are read (a FIFO or a device
// is refused without blocking) and only up to `maxBytes`. `failure`, when given, says why it failed.
bool ReadFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr,
              std::size_t maxBytes = k_maxReadBytes, ReadFailure* failure = nullptr);

// Parses JSON text that came from outside: nesting beyond `maxDepth` and every parse failure (syntax,
// numbers beyond double range) give `error` with the position, never an exception.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth = k_maxJsonDepth);

// ReadFile, then ParseJson. `error` names the file; `failure` is Content for text that is not JSON.
bool ReadJsonFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error,
                  std::size_t maxBytes = k_maxReadBytes, ReadFailure* failure = nullptr);

// The deepest nesting of arrays and objects in `text` (strings skipped), stopping once past `limit`.
int JsonNestingDepth(std::string_view text, int limit);

// A name that is one plain file inside its folder: not empty, no '/', no NUL, not "." or "..", and at
// most `maxLength` bytes. Otherwise false, with `why`.
bool IsPlainFileName(std::string_view name, std::size_t maxLength, std::string* why = nullptr);

// The current UTC time as YYYYMMDD-HHMMSS, the suffix of files and keys kept aside.
std::string UtcStamp();

// Renames a damaged file to `<path>.damaged-YYYYMMDD-HHMMSS` (UTC), adding `-1`, `-2`, … rather than
// replacing any existing file, and logs the move with `reason`. Returns the new path, or an empty path
// (after logging why) when the file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string_view reason);

}  // namespace engine
