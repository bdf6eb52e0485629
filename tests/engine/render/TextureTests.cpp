// PNG textures: loading reads the size only, the pixels come when first asked for, and a broken or
// oversized file is reported with its name instead of taking the game down.

#include "engine/assets/Asset.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace engine;
namespace fs = std::filesystem;

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stride-texture-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        Texture::SetDecodeOnLoad(false);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // A w x h picture whose pixel (x, y) is (x, y, 7, 255).
    fs::path WriteGradient(const std::string& name, int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = 7;
            }
        std::string error;
        EXPECT_TRUE(WritePng(m_dir / name, w, h, rgba, error)) << error;
        return m_dir / name;
    }
    fs::path m_dir;
};

TEST_F(TextureFiles, LoadingReadsTheSizeAndTheFirstLookAtThePixelsDecodesThem) {
    const fs::path file = WriteGradient("card.png", 5, 3);
    std::string error;
    auto t = Texture::LoadPng(file, error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->width(), 5);
    EXPECT_EQ(t->height(), 3);
    EXPECT_FALSE(t->decoded());
    const std::vector<uint8_t>& p = t->pixels();
    EXPECT_TRUE(t->decoded());
    ASSERT_EQ(p.size(), 5u * 3u * 4u);
    const size_t at = (2 * 5 + 4) * 4;  // pixel (4, 2)
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + at, p.begin() + at + 4), (std::vector<uint8_t>{4, 2, 7, 255}));
    EXPECT_EQ(t->version(), 1u) << "decoding is not a change of the pixels";

    auto now = Texture::LoadPng(file, error, true);
    ASSERT_TRUE(now) << error;
    EXPECT_TRUE(now->decoded());
    EXPECT_EQ(now->pixels(), p);
}

// A file whose header reads but whose image does not: lazily it shows as a transparent picture of its
// size (the renderer was told that size) and says which file; asked to decode at once it is refused.
TEST_F(TextureFiles, ABrokenImageIsReportedWithItsFileWhenFirstDrawn) {
    const fs::path file = WriteGradient("broken.png", 16, 8);
    std::string bytes;
    ASSERT_TRUE(ReadFile(file, bytes));
    bytes.resize(40);  // signature and header chunk, no image data
    ASSERT_TRUE(WriteFileAtomic(file, bytes));

    std::vector<std::string> errors;
    const int sink = Log::AddSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    std::string error;
    auto t = Texture::LoadPng(file, error);
    ASSERT_TRUE(t) << error;
    const std::vector<uint8_t>& p = t->pixels();
    Log::RemoveSink(sink);
    EXPECT_EQ(p, std::vector<uint8_t>(16 * 8 * 4, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.png"), std::string::npos) << errors[0];
    t->pixels();
    EXPECT_EQ(errors.size(), 1u) << "said once";

    EXPECT_FALSE(Texture::LoadPng(file, error, true));
    Texture::SetDecodeOnLoad(true);
    EXPECT_FALSE(Texture::LoadPng(file, error)) << "validation decodes every picture as it loads";
    EXPECT_NE(error.find("not a readable image"), std::string::npos) << error;
}

TEST_F(TextureFiles, FilesThatAreNoPictureOrTooLargeAreRefusedAtLoad) {
    // A valid PNG header claiming 9000 x 4 pixels (the size is all the loader reads).
    std::string huge;
    {
        const fs::path small = WriteGradient("huge.png", 1, 4);
        ASSERT_TRUE(ReadFile(small, huge));
        huge[16] = 0, huge[17] = 0, huge[18] = 0x23, huge[19] = 0x28;  // width 9000, big-endian
    }
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"text.png", "this is not a picture", "not a readable image"},
        {"empty.png", "", "not a readable image"},
        {"huge.png", huge, "9000x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomic(m_dir / c.name, c.bytes));
        std::string error;
        EXPECT_FALSE(Texture::LoadPng(m_dir / c.name, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    fs::create_directories(m_dir / "folder.png");
    EXPECT_FALSE(Texture::LoadPng(m_dir / "folder.png", error));
    EXPECT_FALSE(Texture::LoadPng(m_dir / "missing.png", error));
}

}  // namespace
