#pragma once
// Whole-file reads and crash-safe replacement of files.
//
// Every file the game writes goes through WriteFileAtomic: the bytes land in a temporary file in the
// same folder, are flushed to disk and renamed over the target, so a crash leaves either the old file
// or the new one, never a mix. Failures are returned with a message naming the path and the OS error.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Replaces `path` with `bytes`, creating missing parent folders. A replaced file keeps its permissions.
// On failure the old file is untouched, no temporary file is left and `error` says what went wrong.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temporary files of `target` that WriteFileAtomic left when its process died mid-write:
// only names it makes, only regular files, only of processes no longer running. Returns how many.
int RemoveStaleTemporaries(const std::filesystem::path& target);

// Reads the whole file into `out` (cleared on failure).
bool ReadFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// The current UTC time as YYYYMMDD-HHMMSS, the suffix of files and keys kept aside.
std::string UtcStamp();

// Renames a damaged file to `<path>.damaged-YYYYMMDD-HHMMSS` (UTC), adding `-1`, `-2`, … rather than
// replacing any existing file, and logs the move with `reason`. Returns the new path, or an empty path
// (after logging why) when the file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string_view reason);

}  // namespace engine
