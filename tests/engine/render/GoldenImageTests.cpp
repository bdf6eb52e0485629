// Small scenes rendered offscreen and compared with stored pictures (tests/fixtures/render/golden).
//
// Tolerance (ExpectMatchesGolden, RenderTestSupport.cpp): a pixel counts as different when a channel is
// more than 3 levels off, and at most 0.5 % of the pixels may differ, with a mean difference below 0.5 levels. llvmpipe gives byte-identical frames
// on one machine, but other Mesa or LLVM versions and other CPU vector widths round blends, fog and
// edge coverage slightly differently; that moves a few edge pixels by a level or two. Anything a player
// would notice (a missing shadow, a moved object, a wrong colour, text that does not draw) changes far
// more pixels by far more.
//
// STRIDE_UPDATE_GOLDEN=1 rewrites the stored pictures from the current renderer (look at them first).
// A failing comparison leaves the rendered picture in the working directory as <name>.actual.png.

#include "tests/support/RenderTestSupport.h"

#include <cstdlib>

namespace render_test {
namespace {

constexpr int k_width = 320;
constexpr int k_height = 180;

struct GoldenCase {
    const char* name;   // of the stored picture
    const char* scene;
    int frames;  // 0.02 s each: particles and trails need a moment to build up
    engine::RenderQuality quality = engine::RenderQuality::High;
};

class GoldenImage : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenImage, MatchesStoredPicture) {
    const GoldenCase& c = GetParam();
    OffscreenScene s;
    s.quality = c.quality;
    RENDER_TEST_OPEN(s, k_width, k_height);
    s.Load(c.scene);
    s.Step(c.frames);
    ExpectMatchesGolden(s.Read(), c.name);
}

// shapes: shadows of a character in the air and of a crate, soft at high quality, and smoothed edges;
// shapes_low: the same at low quality (hard shadows, no smoothing); sky: the gradient above and below
// the horizon, the sun, far pillars fading into the sky; patterns: each procedural pattern, a checkered
// floor blurring to grey in the distance instead of flickering, a glinting coin and a spike; text:
// small and large, regular and bold glyphs.
INSTANTIATE_TEST_SUITE_P(Scenes, GoldenImage,
                         ::testing::Values(GoldenCase{"shapes", "shapes", 2},
                                           GoldenCase{"shapes_low", "shapes", 2, engine::RenderQuality::Low},
                                           GoldenCase{"effects", "effects", 40}, GoldenCase{"canvas", "canvas", 2},
                                           GoldenCase{"sky", "sky", 2}, GoldenCase{"patterns", "patterns", 10},
                                           GoldenCase{"text", "text", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace render_test
