// The parts of the look that need no GPU: which render settings count, the quality preference,
// generated textures, shadow cascades that stand still as the camera moves, billboards, and the
// material fields as authored.

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Billboard.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedTexture.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShadowCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace engine;

// The Runtime is returned as a temporary and built directly in the caller's variable, so this
// needs no move or copy of it.
Runtime MakeRuntime() { return Runtime(RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/render"}); }

TEST(RenderSettingsChoice, HighestPriorityWinsThenTheFirstCreated) {
    Runtime rt(RuntimeOptions{.assetRoot = STRIDE_FIXTURE_DIR "/render"});
    auto& scene = rt.CreateObject("Scene Look").AddComponent<RenderSettings>();
    scene.skyTopColor = Color::FromHex(0x112233ff);
    auto& same = rt.CreateObject("Same Priority").AddComponent<RenderSettings>();
    same.skyTopColor = Color::FromHex(0x445566ff);
    // Both have the default priority, so only the order of creation can decide.
    EXPECT_EQ(RenderSettings::active(), &scene) << "on a tie the first created counts";

    auto& level = rt.CreateObject("Level Look").AddComponent<RenderSettings>();
    // The priority is raised after the component was added, so the choice has to follow the
    // field's present value.
    level.priority = 1;
    level.skyTopColor = Color::FromHex(0x778899ff);
    EXPECT_EQ(RenderSettings::active(), &level);
    EXPECT_EQ(RenderSettings::current().skyTopColor, level.skyTopColor);

    // The level goes away (its object is switched off): the scene's look is back.
    level.sceneObject().SetActive(false);
    EXPECT_EQ(RenderSettings::active(), &scene);
    scene.SetEnabled(false);
    same.SetEnabled(false);
    // The level's object is still inactive, so now no settings count. active() gives null, while
    // current() still gives usable values, the defaults of RenderEnvironment.
    EXPECT_EQ(RenderSettings::active(), nullptr);
    EXPECT_EQ(RenderSettings::current().skyTopColor, RenderEnvironment{}.skyTopColor);
}

class RenderQualityPreference : public ::testing::Test {
protected:
    // Preferences are shared by the whole process: the reset before keeps out what other tests
    // stored, and the one after keeps these values from reaching them.
    void SetUp() override { Preferences::ResetForTests(); }
    void TearDown() override { Preferences::ResetForTests(); }
};

TEST_F(RenderQualityPreference, ReadsLowOrHighAndFallsBackToHigh) {
    // Starts at Low so that parsing "high" has to write the result for the check to pass.
    RenderQuality q = RenderQuality::Low;
    // Only the exact lower-case words count: other letter case, a trailing space or an empty
    // string is refused and not corrected.
    for (const char* bad : {"", "Low", "HIGH", "medium", "low "}) EXPECT_FALSE(RenderQualitySetting::Parse(bad, q)) << bad;
    ASSERT_TRUE(RenderQualitySetting::Parse("high", q));
    EXPECT_EQ(q, RenderQuality::High);
    ASSERT_TRUE(RenderQualitySetting::Parse("low", q));
    EXPECT_EQ(q, RenderQuality::Low);

    EXPECT_EQ(RenderQualitySetting::FromPreferences(), RenderQuality::High) << "unset";
    RenderQualitySetting::Store(RenderQuality::Low);
    EXPECT_EQ(Preferences::GetString(RenderQualitySetting::k_preferenceKey), "low");
    EXPECT_EQ(RenderQualitySetting::FromPreferences(), RenderQuality::Low);

    std::vector<std::string> lines;
    // The sink holds a reference to `lines`, so it must be removed before the test returns.
    // Between here and RemoveSink there are only EXPECT checks, since a failing ASSERT would
    // return early and leave it registered.
    const int sink = Log::AddSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
    Preferences::SetString(RenderQualitySetting::k_preferenceKey, "ultra");
    EXPECT_EQ(RenderQualitySetting::FromPreferences(), RenderQuality::High);
    Preferences::SetInt(RenderQualitySetting::k_preferenceKey, 0);
    EXPECT_EQ(RenderQualitySetting::FromPreferences(), RenderQuality::High) << "a number is not a choice";
    Log::RemoveSink(sink);
    // One message for each of the two unusable values, the unknown word and the number.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("RenderQuality"), std::string::npos) << lines[0];
}

// Channels are widened to int so that a failed comparison prints numbers and not characters.
struct Texel {
    int r, g, b, a;
};
Texel At(const Texture& t, int x, int y) {
    // Texels are four bytes each, row after row from the top: in a texture 16 wide, (8, 8) starts
    // at byte (8 * 16 + 8) * 4 = 544. Nothing checks the range, so x and y must lie inside the
    // texture.
    const uint8_t* p = t.pixels().data() + (static_cast<size_t>(y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(GeneratedTextures, RadialAndVerticalBlendsFromTheirDescription) {
    Runtime rt = MakeRuntime();
    std::vector<AssetError> errors;
    auto* radial = rt.assets().Load<Texture>("textures/RadialGlow.json", errors);
    auto* ramp = rt.assets().Load<Texture>("textures/VerticalRamp.json", errors);
    // Prints every load error before the assertion below ends the test, so a failure says why a
    // texture is missing.
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_TRUE(radial && ramp);
    ASSERT_EQ(radial->width(), 16);
    ASSERT_EQ(radial->height(), 16);
    // Near the middle mostly the centre colour; at the middle of a side, and beyond, the edge colour.
    const Texel mid = At(*radial, 8, 8), side = At(*radial, 0, 8), corner = At(*radial, 0, 0);
    // With an even width no texel sits exactly in the middle: the centre of texel 8 is at 8.5,
    // half a texel off in x and y. The limits therefore leave some room around the centre colour.
    EXPECT_GT(mid.r, 200);
    EXPECT_LT(mid.b, 50);
    EXPECT_LT(mid.a, 70);
    // The middle of texel 0 is 7.5 of 8 texels from the centre, so the blend is nearly, but not
    // quite, at the edge colour.
    EXPECT_GT(side.b, 210);
    EXPECT_GT(side.a, 210);
    // The corner is about 1.3 radii from the centre, beyond the end of the blend, so it must have
    // the edge value exactly.
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.a, 255);
    // Bottom row dark, top row light, rising all the way (rows run from the top of the image down).
    ASSERT_EQ(ramp->height(), 8);
    // The limits allow for sampling at the middle of a row: with 8 rows that is 1/16 of the way in
    // from either end, about 16 of 255 levels.
    EXPECT_LT(At(*ramp, 3, 7).r, 20);
    EXPECT_GT(At(*ramp, 3, 0).r, 235);
    for (int y = 1; y < 8; ++y) EXPECT_GT(At(*ramp, 3, y - 1).r, At(*ramp, 3, y).r) << y;
}

TEST(GeneratedTextures, BadDescriptionsAreReportedWithTheirField) {
    struct Case {
        const char* file;
        const char* path;  // where the error points, "" for anywhere in the file
    };
    for (const Case& c : {Case{"textures/bad/ZeroSize.json", "/size"}, Case{"textures/bad/HugeSize.json", "/size"},
                          Case{"textures/bad/UnknownField.json", "/colour"}, Case{"textures/bad/UnknownShape.json", "/shape"}}) {
        // A new Runtime and a new error list for each file, so that no case sees what an earlier
        // load left behind.
        Runtime rt = MakeRuntime();
        std::vector<AssetError> errors;
        EXPECT_EQ(rt.assets().Load<Texture>(c.file, errors), nullptr) << c.file;
        ASSERT_FALSE(errors.empty()) << c.file;
        // Only the first error is compared, so the field at fault has to be reported before any
        // other.
        EXPECT_EQ(errors[0].path, c.path) << c.file << ": " << errors[0].ToString();
    }
}

TEST(MaterialFields, PatternsAreNamedAndAnUnknownOneIsAnError) {
    Runtime rt = MakeRuntime();
    std::vector<AssetError> errors;
    auto* grid = rt.assets().Load<Material>("materials/Grid.json", errors);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->pattern, MaterialPattern::Grid);
    EXPECT_FLOAT_EQ(grid->patternScale, 0.5f);
    // The list is checked to be empty before the bad file is loaded into it, so errors[0] below
    // can only come from that file.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(rt.assets().Load<Material>("materials/bad/UnknownPattern.json", errors), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].path, "/pattern");
}

// The texel a world point falls in, as a fraction across that texel (x and y).
Vector3 TexelPosition(const ShadowCascade& c, Vector3 world, int texels) {
    const Vector3 p = c.shadowMatrix.MultiplyPoint(world);
    // The matrix gives a position in the whole shadow map, and this turns it into texels of the
    // cascade's own region. With a region from 0 to 0.5 and 1024 texels, p.x = 0.1251 is 0.2502
    // across, or texel 256.2, and the fraction returned is about 0.2.
    const float u = (p.x - c.region.x) / c.region.width * static_cast<float>(texels);
    const float v = (p.y - c.region.y) / c.region.height * static_cast<float>(texels);
    return {u - std::floor(u), v - std::floor(v), 0};
}

TEST(ShadowCascades, StandStillAsTheCameraMovesAndTurns) {
    constexpr int k_texels = 1024;
    // The cascade gets the left half of the map, so TexelPosition must take the region into
    // account and not just the map's size.
    const ShadowCascade::Region region{0.f, 0.f, 0.5f, 1.f};
    const Vector3 sun = (Quaternion::Euler(50, -30, 0) * Vector3::forward()).normalized();
    ShadowCascade::View view;
    view.position = {12, 6, -4};
    view.forward = (Quaternion::Euler(20, -68, 0) * Vector3::forward()).normalized();
    view.fieldOfView = 50;
    const ShadowCascade first = ShadowCascade::Fit(view, 0.3f, 22, sun, k_texels, region);
    const Vector3 mark{1.3f, 0.7f, 5.1f};
    // Where the still point falls in its texel at the starting view; each moved view is compared
    // with this.
    const Vector3 at = TexelPosition(first, mark, k_texels);

    // Running along the lane: the map slides in whole texels, so a still point keeps its place in its texel.
    for (float step : {0.013f, 0.37f, 1.9f, 7.25f}) {
        // The steps run from a small fraction of a unit to several units, so slow drift and large
        // jumps are both covered.
        ShadowCascade::View moved = view;
        moved.position += Vector3{0.2f * step, 0.05f * step, step};
        const ShadowCascade c = ShadowCascade::Fit(moved, 0.3f, 22, sun, k_texels, region);
        const Vector3 now = TexelPosition(c, mark, k_texels);
        // Compares fractions around the wrap: adding 1.5 brings a difference of 0, 1 or -1 to 0.5
        // after fmod. With 0.995 before and 0.005 now, -0.99 + 1.5 = 0.51, which passes as the
        // small shift it is.
        EXPECT_NEAR(std::fmod(now.x - at.x + 1.5f, 1.f), 0.5f, 0.02f) << step;
        EXPECT_NEAR(std::fmod(now.y - at.y + 1.5f, 1.f), 0.5f, 0.02f) << step;
        EXPECT_FLOAT_EQ(c.radius, first.radius) << step;
    }
    // Turning, and a field of view that wobbles, do not resize the texels.
    for (float yaw : {-90.f, -40.f, 10.f, 170.f}) {
        ShadowCascade::View turned = view;
        turned.forward = (Quaternion::Euler(25, yaw, 0) * Vector3::forward()).normalized();
        // Slightly off the 50 degrees of the first view: the fit has to absorb so small a change,
        // or every shadow edge would crawl as the field of view wobbles.
        turned.fieldOfView = 50.05f;
        EXPECT_FLOAT_EQ(ShadowCascade::Fit(turned, 0.3f, 22, sun, k_texels, region).texelWorld, first.texelWorld) << yaw;
    }
    // The whole slice of the view is inside the cascade's sphere.
    const float tanHalf = std::tan(25.f * Mathf::Deg2Rad), aspect = view.aspect;
    // Half of the 50 degree field of view gives the slice's height at a distance, and the aspect
    // its width. `up` needs no normalizing, since forward and right are unit vectors at right
    // angles.
    const Vector3 right = Vector3::Cross(Vector3::up(), view.forward).normalized(), up = Vector3::Cross(view.forward, right);
    // The near and far planes have four corners each. The slice is convex, so with these eight
    // points in the sphere all of it is inside.
    for (float d : {0.3f, 22.f})
        for (float sx : {-1.f, 1.f})
            for (float sy : {-1.f, 1.f}) {
                const Vector3 corner = view.position + view.forward * d + right * (sx * d * tanHalf * aspect) + up * (sy * d * tanHalf);
                // One texel of leeway, because keeping the map on whole texels can shift the
                // centre slightly from the slice's own.
                EXPECT_LE(Vector3::Distance(corner, first.center), first.radius + first.texelWorld) << d;
            }
}

TEST(BillboardFacing, TurnsToTheCameraLevelOrUpright) {
    Runtime rt = MakeRuntime();
    SceneObject& cam = rt.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.transform().SetPosition({10, 8, -6});
    cam.transform().SetRotation(Quaternion::Euler(25, -60, 0));
    SceneObject& label = rt.CreateObject("Label");
    // Starts turned half round, so the label cannot pass without being rotated.
    label.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    label.AddComponent<Billboard>();
    SceneObject& post = rt.CreateObject("Post Label");
    post.AddComponent<Billboard>().yawOnly = true;
    rt.Frame(1.0 / 60.0);

    const Vector3 look = cam.transform().forward();
    // The label takes the camera's viewing direction and not the line from the camera to itself.
    // The camera does not look straight at the label here, so the two differ and the check tells
    // them apart.
    EXPECT_LT(Vector3::Distance(label.transform().forward(), look), 1e-4f);
    EXPECT_NEAR(label.transform().right().y, 0.f, 1e-5f) << "no roll: text lines stay level";
    // The camera's direction without its pitch. It has to be normalized again because dropping y
    // shortens it, to about 0.91 at a pitch of 25 degrees.
    const Vector3 flat = Vector3{look.x, 0, look.z}.normalized();
    EXPECT_LT(Vector3::Distance(post.transform().forward(), flat), 1e-4f);
    EXPECT_LT(Vector3::Distance(post.transform().up(), Vector3::up()), 1e-4f);
}

}  // namespace
