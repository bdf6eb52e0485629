/*
 * Holds an image either as decoded RGBA bytes or as the still encoded bytes of its file. LoadPng
 * reads the file and checks its header, and Decode later turns the bytes into pixels, on the first
 * call of pixels() or at once when decoding at load is switched on. SetPixels replaces either
 * form, and LoadPngFile wraps LoadPng for the asset loader, turning a failure into an AssetError.
 */
#include "engine/render/Texture.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <stb/stb_image.h>

namespace engine {

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Widened before multiplying, so large sizes do not overflow int; a 2 x 2 image needs exactly
    // 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    m_width = width;
    m_height = height;
    m_pixels = std::move(rgba);
    // Leftover file bytes would make the next pixels() call decode them over the new pixels.
    m_encoded.clear();
    m_encoded.shrink_to_fit();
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
    if (bytes.empty() || !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels)) {
        // An empty file never reaches stb, so its failure reason would not describe this case.
        error = std::string("not a readable image (") + (bytes.empty() ? "empty file" : stbi_failure_reason()) + ")";
        return nullptr;
    }
    // Checked before any pixel memory is allocated: 8192 x 8192 at four bytes is already 256 MiB.
    if (w <= 0 || h <= 0 || w > k_maxSide || h > k_maxSide) {
        error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
                std::to_string(k_maxSide) + " on a side";
        return nullptr;
    }
    auto t = std::make_unique<Texture>();
    t->m_width = w;
    t->m_height = h;
    t->m_encoded = std::move(bytes);
    t->m_source = file.string();
    t->m_version = 1;
    if (s_decodeAtLoad && !t->Decode(&error)) return nullptr;
    return t;
}

bool Texture::Decode(std::string* error) const {
    std::string bytes;
    // Emptying m_encoded first means decoding is tried only once, even if it fails.
    bytes.swap(m_encoded);
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever channels the file has, which the size computed below
    // relies on.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
    const size_t size = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4;
    const bool ok = data && w == m_width && h == m_height;
    if (ok) {
        m_pixels.assign(data, data + size);
    } else {
        const std::string why = std::string("not a readable image (") +
                                (data ? "its size differs from its header" : stbi_failure_reason()) + ")";
        if (error) *error = why;
        else Log::Error(m_source + ": " + why + "; drawn transparent");
        // Zeros at full size keep the buffer matching width and height for whoever reads it.
        m_pixels.assign(size, 0);
    }
    if (data) stbi_image_free(data);
    return ok;
}

std::unique_ptr<Asset> detail::LoadPngFile(const std::filesystem::path& file, const std::string& rel,
                                           std::vector<AssetError>& errors) {
    std::string error;
    auto t = Texture::LoadPng(file, error);
    if (!t) errors.push_back({rel, "", error});
    return t;
}

}  // namespace engine
