// Small scenes rendered offscreen and compared with stored pictures (tests/fixtures/render/golden).
//
// Tolerance: a pixel counts as different when a channel is more than 3 levels off, and at most 0.5 % of
// the pixels may differ, with a mean difference below 0.5 levels. llvmpipe gives byte-identical frames
// on one machine, but other Mesa or LLVM versions and other CPU vector widths round blends, fog and
// edge coverage slightly differently; that moves a few edge pixels by a level or two. Anything a player
// would notice (a missing shadow, a moved object, a wrong colour, text that does not draw) changes far
// more pixels by far more.
//
// STRIDE_UPDATE_GOLDEN=1 rewrites the stored pictures from the current renderer (look at them first).
// A failing comparison leaves the rendered picture in the working directory as <scene>.actual.png.

#include "RenderTestSupport.h"

#include <cstdlib>

namespace render_test {
namespace {

constexpr int k_width = 320;
constexpr int k_height = 180;
constexpr int k_channelTolerance = 3;
constexpr double k_maxDifferentShare = 0.005;
constexpr double k_maxMeanDifference = 0.5;

struct GoldenCase {
    const char* scene;
    int frames;  // 0.02 s each: particles and trails need a moment to build up
};

class GoldenImage : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenImage, MatchesStoredPicture) {
    const GoldenCase& c = GetParam();
    OffscreenScene s;
    RENDER_TEST_OPEN(s, k_width, k_height);
    s.Load(c.scene);
    s.Step(c.frames);
    const Picture actual = s.Read();
    ASSERT_EQ(actual.width, k_width);
    ASSERT_EQ(actual.height, k_height);

    const std::filesystem::path golden = std::filesystem::path(STRIDE_FIXTURE_DIR "/render/golden") / (std::string(c.scene) + ".png");
    if (const char* update = std::getenv("STRIDE_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(WritePicture(golden, actual));
        GTEST_SKIP() << "wrote " << golden;
    }
    Picture expected;
    std::string error;
    ASSERT_TRUE(ReadPng(golden, expected, error)) << error << " (STRIDE_UPDATE_GOLDEN=1 makes it)";
    const Difference d = Compare(actual, expected, k_channelTolerance);
    const double share = static_cast<double>(d.pixels) / (k_width * k_height);
    const bool same = share <= k_maxDifferentShare && d.mean <= k_maxMeanDifference;
    if (!same) WritePicture(std::string(c.scene) + ".actual.png", actual);
    EXPECT_TRUE(same) << c.scene << ": " << d.pixels << " pixels differ (" << share * 100 << " %), largest "
                      << d.largest << ", mean " << d.mean << "; the rendered picture is in " << c.scene << ".actual.png";
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenImage,
                         ::testing::Values(GoldenCase{"shapes", 2}, GoldenCase{"effects", 40}, GoldenCase{"canvas", 2}),
                         [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace render_test
