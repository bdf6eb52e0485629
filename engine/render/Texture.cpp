#include "engine/render/Texture.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/core/FileIO.h"

#include <stb/stb_image.h>

namespace engine {

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    ++m_version;
    return true;
}

std::unique_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> rgba) {
    auto t = std::make_unique<Texture>();
    if (!t->SetPixels(width, height, std::move(rgba))) return nullptr;
    return t;
}

std::unique_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    if (!ReadFile(file, bytes, &error)) return nullptr;
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    if (!data) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return Create(w, h, std::move(rgba));
}

std::unique_ptr<Asset> detail::LoadPngFile(const std::filesystem::path& file, const std::string& rel,
                                           std::vector<AssetError>& errors) {
    std::string error;
    auto t = Texture::LoadPng(file, error);
    if (!t) errors.push_back({rel, "", error});
    return t;
}

}  // namespace engine
