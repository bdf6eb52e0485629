/*
 * Checks the buffer, encodes it to PNG in memory with stb_image_write and only then writes the
 * file, so a failed encoding leaves the disk untouched.
 */
#include "engine/render/Png.h"

#include "engine/core/FileIO.h"

#include <stb/stb_image_write.h>

namespace engine {

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // Multiplying as size_t avoids int overflow; a 2 x 2 picture needs exactly 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode " + file.string() + " as PNG";
        return false;
    }
    return WriteFileAtomic(file, bytes, &error);
}

}  // namespace engine
