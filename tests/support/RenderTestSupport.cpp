/*
 * Renders scenes into an offscreen window and compares the frames with stored PNG pictures.
 * OffscreenScene has to be opened before it is used: Open() makes the runtime, the window and the
 * renderer in that order, Load() brings in a scene, Step() advances it by a fixed time per frame
 * and Read() copies out the pixels. ExpectMatchesGolden() then judges such a Picture through
 * Compare(), or rewrites the stored one on request.
 */
#include "tests/support/RenderTestSupport.h"

#include "engine/assets/SceneManager.h"
#include "engine/assets/Schema.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Png.h"
#include "engine/render/Texture.h"

#include <cstdlib>

namespace render_test {

namespace {
// Turns its object at a constant rate, so that effects scenes move without any game class.
class TurningProbe : public engine::Component {
public:
    engine::Vector3 degreesPerSecond{0, 90, 0};
    static void Describe(engine::Schema<TurningProbe>& s) { s.Field("degreesPerSecond", &TurningProbe::degreesPerSecond); }

protected:
    // Scaled by the frame time, so the angle depends on simulated time and not on the number of
    // frames: at 90 degrees per second a step of 0.1 s turns 9 degrees.
    void Update() override { transform().Rotate(degreesPerSecond * engine::Time::deltaTime()); }
};
}  // namespace

ENGINE_REGISTER_COMPONENT(TurningProbe, "TurningProbe")

bool OnCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "false" && std::string(ci) != "0";
}

// A false result leaves the reason in why. What was already made stays in the members until the
// destructor releases it.
bool OffscreenScene::Open(int width, int height, std::string& why) {
    runtime = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.assetRoot = assetRoot});
    engine::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.offscreen = true;
    wo.vsync = false;
    window = engine::Window::Open(wo, why);
    if (!window) return false;
    renderer = engine::Renderer::Attach(*window, why);
    if (renderer) renderer->SetQuality(quality);
    return renderer != nullptr;
}

void OffscreenScene::Load(const std::string& name) {
    std::vector<engine::AssetError> errors;
    const bool loaded = runtime->sceneManager().LoadSceneNow(name, errors);
    // Errors are reported as test failures even when the scene did load. The ASSERT below leaves
    // only this method, so the calling test carries on unless it checks for itself.
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_TRUE(loaded) << name;
}

void OffscreenScene::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) runtime->Frame(dt);
}

// Without a renderer the picture stays empty, which ExpectMatchesGolden() reports as nothing
// drawn.
Picture OffscreenScene::Read() const {
    Picture p;
    if (renderer) renderer->ReadFrame(p.rgba, p.width, p.height);
    return p;
}

OffscreenScene::~OffscreenScene() {
    // The renderer belongs to the runtime and needs the window's context while it lets go.
    runtime.reset();
    window.reset();
}

namespace {
// A channel may be off by 3 and still match; 4 marks the pixel as different. Up to 0.5 % of such
// pixels pass, which is 50 in a 100 x 100 picture. The mean limit catches a faint shift of the
// whole picture: 2 on every channel marks no pixel, but its mean of 2 exceeds 0.5.
constexpr int k_channelTolerance = 3;
constexpr double k_maxDifferentShare = 0.005;
constexpr double k_maxMeanDifference = 0.5;
}  // namespace

void ExpectMatchesGolden(const Picture& actual, const std::string& name) {
    ASSERT_FALSE(actual.rgba.empty()) << name << ": nothing was drawn";
    const std::filesystem::path golden = std::filesystem::path(STRIDE_FIXTURE_DIR "/render/golden") / (name + ".png");
    if (const char* update = std::getenv("STRIDE_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(WritePicture(golden, actual));
        // Returns here, so a run that writes the stored picture shows up as skipped, not as a
        // passed comparison.
        GTEST_SKIP() << "wrote " << golden;
    }
    Picture expected;
    std::string error;
    ASSERT_TRUE(ReadPng(golden, expected, error)) << error << " (STRIDE_UPDATE_GOLDEN=1 makes it)";
    const Difference d = Compare(actual, expected, k_channelTolerance);
    const double share = static_cast<double>(d.pixels) / (actual.width * actual.height);
    const bool same = share <= k_maxDifferentShare && d.mean <= k_maxMeanDifference;
    if (!same) WritePicture(name + ".actual.png", actual);
    EXPECT_TRUE(same) << name << ": " << d.pixels << " pixels differ (" << share * 100 << " %), largest " << d.largest
                      << ", mean " << d.mean << "; the rendered picture is in " << name << ".actual.png";
}

bool ReadPng(const std::filesystem::path& file, Picture& out, std::string& error) {
    auto t = engine::Texture::LoadPng(file, error, true);
    if (!t) return false;
    out.width = t->width();
    out.height = t->height();
    out.rgba = t->pixels();
    return true;
}

bool WritePicture(const std::filesystem::path& file, const Picture& p) {
    std::string error;
    return engine::WritePng(file, p.width, p.height, p.rgba, error);
}

Difference Compare(const Picture& a, const Picture& b, int channelTolerance) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
        // Pictures of different size cannot be paired pixel by pixel, so all of a counts as
        // different and the mean is the largest possible, beyond both limits.
        d.pixels = a.width * a.height;
        d.largest = 255;
        d.mean = 255;
        return d;
    }
    uint64_t sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int worst = 0;
        // Only red, green and blue are compared; alpha is left out, hence the 3 in the divisor of
        // the mean. In a picture of two pixels, a single channel off by 4 gives pixels = 1,
        // largest = 4 and a mean of 4 / 6.
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c]));
            sum += static_cast<uint64_t>(delta);
            worst = std::max(worst, delta);
        }
        d.largest = std::max(d.largest, worst);
        if (worst > channelTolerance) ++d.pixels;
    }
    d.mean = static_cast<double>(sum) / static_cast<double>(a.rgba.size() / 4 * 3);
    return d;
}

// Rows are stored one after another with four bytes per pixel: x = 5, y = 2 at width 100 starts at
// byte 820. The position is not checked, so it must lie inside the picture.
Rgb At(const Picture& p, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

}  // namespace render_test
