#pragma once
// An RGBA image asset: PNG files under the asset folder load as textures (materials and UI sprites
// refer to them by path), or code makes one from pixels. The pixels stay in memory; the renderer
// uploads them when it first draws the texture, and again after SetPixels.
//
// Loading a PNG reads only its header (the size); the image is decoded when its pixels are first asked
// for, so pictures that are never shown (level cards of a screen not opened, every picture of a
// headless run) cost no decoding. A file that turns out not to decode is reported then, with its path,
// and shows as a transparent image of its size.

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
    // Either side of a PNG larger than this is refused: a small file must not unpack into gigabytes.
    static constexpr int k_maxSide = 8192;

    TextureFilter filterMode = TextureFilter::Bilinear;
    TextureWrap wrapMode = TextureWrap::Repeat;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Four bytes per pixel, rows from the top of the image down (decoded here the first time).
    const std::vector<uint8_t>& pixels() const;
    // Grows with every change of the pixels.
    uint64_t version() const { return m_version; }
    // True once the pixels are in memory (always for textures made from pixels).
    bool decoded() const { return m_file.empty(); }

    // False (and nothing changes) when the size does not match the bytes.
    bool SetPixels(int width, int height, std::vector<uint8_t> rgba);

    static std::unique_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba);
    // Null with a message in `error` when the file is not a readable image. Only the header is read
    // unless `decodeNow` (or SetDecodeOnLoad) asks for the whole image at once.
    static std::unique_ptr<Texture> LoadPng(const std::filesystem::path& file, std::string& error, bool decodeNow = false);
    // PNGs loaded from now on are decoded in full at once: `stride validate` reports every broken image.
    static void SetDecodeOnLoad(bool on);

private:
    bool Decode(std::string& error) const;

    int m_width = 0;
    int m_height = 0;
    mutable std::vector<uint8_t> m_pixels;
    mutable std::filesystem::path m_file;  // the PNG still to decode; empty once decoded
    uint64_t m_version = 0;
};

}  // namespace engine
