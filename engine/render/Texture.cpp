#include "engine/render/Texture.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <stb/stb_image.h>

#include <cstdio>

namespace engine {

namespace {
bool g_decodeOnLoad = false;

// Enough for a PNG's signature and its header chunk, where the size is.
constexpr size_t k_headerBytes = 64;

bool SizeFits(int w, int h, std::string& error) {
    if (w > 0 && h > 0 && w <= Texture::k_maxSide && h <= Texture::k_maxSide) return true;
    error = "an image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels (at most " +
            std::to_string(Texture::k_maxSide) + " a side)";
    return false;
}
}  // namespace

void Texture::SetDecodeOnLoad(bool on) { g_decodeOnLoad = on; }

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    m_file.clear();
    ++m_version;
    return true;
}

std::unique_ptr<Texture> Texture::Create(int width, int height, std::vector<uint8_t> rgba) {
    auto t = std::make_unique<Texture>();
    if (!t->SetPixels(width, height, std::move(rgba))) return nullptr;
    return t;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (!m_file.empty()) {
        std::string error;
        if (!Decode(error)) {
            Log::Error((path().empty() ? m_file.string() : path()) + ": " + error + "; it shows as a transparent image");
            m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);
        }
        m_file.clear();
    }
    return m_pixels;
}

bool Texture::Decode(std::string& error) const {
    std::string bytes;
    if (!ReadFile(m_file, bytes, &error)) return false;
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, size, &w, &h, &channels)) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return false;
    }
    if (!SizeFits(w, h, error)) return false;
    // The file may have changed since its header was read; the size everyone was told holds.
    if (w != m_width || h != m_height) {
        error = "the image changed size since it was loaded";
        return false;
    }
    stbi_uc* rgba = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!rgba) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return false;
    }
    m_pixels.assign(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(rgba);
    return true;
}

std::unique_ptr<Texture> Texture::LoadPng(const std::filesystem::path& file, std::string& error, bool decodeNow) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "not a regular file";
        return nullptr;
    }
    unsigned char header[k_headerBytes];
    size_t got = 0;
    if (std::FILE* in = std::fopen(file.c_str(), "rb")) {
        got = std::fread(header, 1, sizeof header, in);
        std::fclose(in);
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(header, static_cast<int>(got), &w, &h, &channels)) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (!SizeFits(w, h, error)) return nullptr;
    auto t = std::make_unique<Texture>();
    t->m_width = w;
    t->m_height = h;
    t->m_version = 1;
    t->m_file = file;
    if (decodeNow || g_decodeOnLoad) {
        if (!t->Decode(error)) return nullptr;
        t->m_file.clear();
    }
    return t;
}

std::unique_ptr<Asset> detail::LoadPngFile(const std::filesystem::path& file, const std::string& rel,
                                           std::vector<AssetError>& errors) {
    std::string error;
    auto t = Texture::LoadPng(file, error);
    if (!t) errors.push_back({rel, "", error});
    return t;
}

}  // namespace engine
