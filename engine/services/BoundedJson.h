#pragma once
// Reads a JSON file from outside the program within bounds: a regular file, at most `maxBytes`
// long, nested at most `maxDepth` deep. Kept as one small function so that a shared reader can
// replace it without touching the callers.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct JsonBounds {
    std::size_t maxBytes = 1u << 20;
    int maxDepth = 16;
};

// False, with `error` naming the problem (not the file: callers add that), when the file is missing,
// not a regular file, too large, too deep or not JSON. Never throws.
bool ReadJsonBounded(const std::filesystem::path& path, const JsonBounds& bounds, nlohmann::json& out,
                     std::string& error);
// The same checks on text already in memory.
bool ParseJsonBounded(std::string_view text, const JsonBounds& bounds, nlohmann::json& out, std::string& error);

// Deepest nesting of arrays and objects in `text`, outside strings.
int JsonNestingDepth(std::string_view text);

}  // namespace engine
