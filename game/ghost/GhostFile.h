#pragma once
// The ghost file: a GhostRecording in a few tens of kilobytes a minute.
//
//   "SGHO", u16 version, u8 mode, varint level, u8 assist flags, u8 game speed (percent),
//   f32 run time, varint frames, the state names (varint count, each varint length + UTF-8),
//   the animator parameters (varint count, each i32 hash + u8 type), the checkpoint splits
//   (varint count, each varint checkpoint + varint microseconds), varint body length, the body,
//   u32 CRC-32 of everything before it. Fixed-size numbers are little-endian; varints are LEB128,
//   signed ones zigzag-coded.
//
// The body is one record per frame, each field coded against the frames before it and left out when
// the difference is zero: a mask byte (time, x, y, z, rotation, model pose, state, parameters), then
// the time's second difference, each position axis's second difference taken on the float's bit
// pattern (so positions come back exactly as they were), the rotation's and the model pose's changes,
// the state's change, and a mask of the changed parameters with their changes.
//
// Reading is bounded: a regular file of at most k_maxFileBytes, every count and number checked against
// GhostRecording's limits, the checksum and the body's length exact. Anything else is a damaged file.

#include "game/ghost/GhostRecording.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class GhostFile {
public:
    static constexpr size_t k_maxFileBytes = 16u << 20;
    static constexpr uint16_t k_version = 1;
    static constexpr std::string_view k_magic = "SGHO";

    static std::string Encode(const GhostRecording& recording);
    // The recording held by `bytes`; none, with `error` saying what is wrong, when they are not a whole
    // ghost of this version.
    static std::optional<GhostRecording> Decode(std::string_view bytes, std::string& error);

    // `error` names the problem, not the file: callers add that. `unreadable` (when given) is set when
    // the file could not be read at all (its content may be whole), and cleared when it was read.
    static std::optional<GhostRecording> Read(const std::filesystem::path& path, std::string& error,
                                              bool* unreadable = nullptr);
    // Replaces the file atomically (a crash leaves the old ghost or the new one), creating its folder.
    static bool Write(const std::filesystem::path& path, const GhostRecording& recording, std::string* error = nullptr);

    static uint32_t Crc32(std::string_view bytes);
};
