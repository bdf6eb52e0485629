#pragma once
// PNG files of RGBA pixels (rows from the top), written atomically like every file the game writes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine
