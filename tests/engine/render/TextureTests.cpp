// Textures read from PNG files: the header is checked when the file loads, the pixels come when first
// asked for (or at load, for checking assets), and a damaged body or header never yields pixels of the
// wrong size.

#include "engine/core/FileIO.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PngTexture : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("stride_texture_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // 3 x 2 pixels, each a different colour.
        for (int i = 0; i < 6; ++i)
            for (int c = 0; c < 4; ++c) m_rgba.push_back(static_cast<uint8_t>(i * 40 + c));
        std::string error;
        ASSERT_TRUE(engine::WritePng(file(), 3, 2, m_rgba, error)) << error;
        std::string bytes;
        ASSERT_TRUE(engine::ReadFile(file(), bytes));
        m_bytes = bytes;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path file() const { return m_dir / "picture.png"; }
    void Write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }

    fs::path m_dir;
    std::vector<uint8_t> m_rgba;
    std::string m_bytes;
};

TEST_F(PngTexture, ItsSizeIsKnownAtLoadAndItsPixelsWhenAskedFor) {
    std::string error;
    auto t = engine::Texture::LoadPng(file(), error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    fs::remove(file());  // what was read at load is what is decoded
    EXPECT_EQ(t->pixels(), m_rgba);
    const uint64_t version = t->version();
    EXPECT_EQ(t->pixels(), m_rgba) << "decoded once";
    EXPECT_EQ(t->version(), version);
}

TEST_F(PngTexture, ADamagedBodyIsDrawnTransparentAtItsHeadersSize) {
    // The header and the first chunk stand; the image data is overwritten.
    std::string damaged = m_bytes;
    for (size_t i = 40; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0x5a);
    Write(damaged);
    std::string error;
    auto t = engine::Texture::LoadPng(file(), error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->pixels(), std::vector<uint8_t>(3 * 2 * 4, 0));

    // Checking assets decodes at load: the damage is a load error there.
    engine::Texture::SetDecodeAtLoad(true);
    EXPECT_EQ(engine::Texture::LoadPng(file(), error), nullptr);
    engine::Texture::SetDecodeAtLoad(false);
    EXPECT_NE(error.find("not a readable image"), std::string::npos) << error;
}

TEST_F(PngTexture, FilesThatAreNoImageOrTooLargeAreRefusedAtLoad) {
    std::string huge = m_bytes;
    // Width and height in the header (bytes 16 to 23, big-endian) claim 40000 x 2.
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = static_cast<char>(0x9c);
    huge[19] = 0x40;
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"empty", ""}, Case{"text", "not a picture"}, Case{"too large", huge}}) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        std::string error;
        EXPECT_EQ(engine::Texture::LoadPng(file(), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
