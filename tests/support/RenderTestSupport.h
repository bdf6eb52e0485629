#pragma once
// Offscreen rendering for tests: an EGL context through SDL's offscreen driver (no display needed),
// scenes from tests/fixtures/render, and picture comparison against stored PNGs.

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace render_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
};

// A runtime on the render fixtures (or another asset folder) with an offscreen window and a renderer
// drawing at `quality` (high unless asked otherwise, whatever the preferences say).
struct OffscreenScene {
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::Window> window;
    engine::Renderer* renderer = nullptr;
    std::filesystem::path assetRoot = STRIDE_FIXTURE_DIR "/render";
    engine::RenderQuality quality = engine::RenderQuality::High;

    // False with the reason when no GL context can be had.
    bool Open(int width, int height, std::string& why);
    // Loads scenes/<name>.json; every load error fails the test.
    void Load(const std::string& name);
    void Step(int frames, double dt = 0.02);
    Picture Read() const;
    ~OffscreenScene();
};

// Without a context the test is skipped, except on CI, where Mesa is installed and a skip would hide a
// broken renderer.
#define RENDER_TEST_OPEN(scene, w, h)                                                               \
    do {                                                                                            \
        std::string why_;                                                                           \
        if (!(scene).Open((w), (h), why_)) {                                                        \
            if (::render_test::OnCi()) FAIL() << "no offscreen OpenGL context on CI: " << why_;     \
            GTEST_SKIP() << "no offscreen OpenGL context (install Mesa's EGL and llvmpipe): " << why_; \
        }                                                                                           \
    } while (0)

bool OnCi();
bool ReadPng(const std::filesystem::path& file, Picture& out, std::string& error);
bool WritePicture(const std::filesystem::path& file, const Picture& p);

struct Difference {
    int pixels = 0;         // pixels with any channel off by more than the per-channel tolerance
    int largest = 0;        // largest channel difference anywhere
    double mean = 0.0;      // mean channel difference over the whole picture
};
Difference Compare(const Picture& a, const Picture& b, int channelTolerance);

// Compares with tests/fixtures/render/golden/<name>.png (the tolerances of GoldenImageTests.cpp); with
// STRIDE_UPDATE_GOLDEN=1 stores the picture instead. A mismatch leaves <name>.actual.png behind.
void ExpectMatchesGolden(const Picture& actual, const std::string& name);

// The colour at a pixel (x from the left, y from the top).
struct Rgb {
    int r, g, b;
};
Rgb At(const Picture& p, int x, int y);

}  // namespace render_test
