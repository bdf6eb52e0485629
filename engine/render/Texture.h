#pragma once
// An RGBA image asset: PNG files under the asset folder load as textures (materials and UI sprites
// refer to them by path), or code makes one from pixels. A file is decoded when its pixels are first
// asked for; then the pixels stay in memory, and the renderer
// uploads them when it first draws the texture, and again after SetPixels.

#include "engine/assets/Asset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextureFilter { Point, Bilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture : public Asset {
public:
    TextureFilter filterMode = TextureFilter::Bilinear;
    TextureWrap wrapMode = TextureWrap::Repeat;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Four bytes per pixel, rows from the top of the image down. A texture read from a file is decoded
    // here, the first time: a run that never draws it never pays for it.
    const std::vector<uint8_t>& pixels() const {
        if (!m_encoded.empty()) Decode(nullptr);
        return m_pixels;
    }
    // Grows with every change of the pixels.
    uint64_t version() const { return m_version; }

    // False (and nothing changes) when the size does not match the bytes.
    bool SetPixels(int width, int height, std::vector<uint8_t> rgba);

    static std::unique_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba);
    // Null with a message in `error` when the file is not an image of a size we take. Only the header
    // is read here; a body that turns out damaged when decoded leaves the texture transparent, logged.
    static std::unique_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string& error);

    // Neither side of an image from a file may be larger (a damaged header must not ask for gigabytes).
    static constexpr int k_maxSide = 8192;
    // Decoding at load instead, so that a damaged body is a load error (for checking assets).
    static void SetDecodeAtLoad(bool atLoad) { s_decodeAtLoad = atLoad; }

private:
    // False with the reason when the bytes do not decode to the header's size.
    bool Decode(std::string* error) const;

    static inline bool s_decodeAtLoad = false;

    int m_width = 0;
    int m_height = 0;
    mutable std::vector<uint8_t> m_pixels;
    uint64_t m_version = 0;
    mutable std::string m_encoded;  // the file's bytes until decoded
    std::string m_source;           // the file, for the message of a damaged body
};

}  // namespace engine
