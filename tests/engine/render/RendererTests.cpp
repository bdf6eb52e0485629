// What the renderer must get right beyond matching stored pictures: shadows under characters in the
// air, the same picture every time, screenshots from the command line, edges smoothed and shadows
// softened at high quality only, a sky that keeps its gradient below the horizon, fog that fades into
// the sky, and frames drawn without heap allocations.

#include "tests/support/RenderTestSupport.h"

#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

#include "tests/support/AllocationCounter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace render_test {
namespace {

using namespace engine;

int Brightness(Rgb c) { return c.r + c.g + c.b; }

// Where a world point shows in a picture (x from the left, y from the top).
bool PixelOf(const Camera& cam, Vector3 world, const Picture& p, int& x, int& y) {
    const Vector3 s = cam.WorldToScreenPoint(world);
    x = static_cast<int>(s.x);
    y = p.height - 1 - static_cast<int>(s.y);
    return s.z > 0 && x >= 0 && y >= 0 && x < p.width && y < p.height;
}

TEST(Renderer, CharacterInTheAirCastsAShadowOnTheGroundBelow) {
    OffscreenScene s;
    RENDER_TEST_OPEN(s, 320, 180);
    s.Load("shapes");
    s.Step(1);
    const Picture p = s.Read();
    Camera* cam = Camera::main();
    Light* sun = Light::main();
    ASSERT_TRUE(cam && sun);
    SceneObject* player = s.runtime->FindObjectByName("Player");
    ASSERT_TRUE(player);

    // Follow the sunlight from the capsule's centre down to the ground.
    const Vector3 centre = player->transform().position();
    const Vector3 l = sun->transform().forward();
    const Vector3 shadow = centre + l * (-centre.y / l.y);
    int sx, sy, ox, oy;
    ASSERT_TRUE(PixelOf(*cam, shadow, p, sx, sy));
    // Lit ground at the same depth, off to the side where nothing stands, for comparison.
    ASSERT_TRUE(PixelOf(*cam, shadow + Vector3{1.5f, 0.f, 0.f}, p, ox, oy));
    const int inShadow = Brightness(At(p, sx, sy));
    const int lit = Brightness(At(p, ox, oy));
    EXPECT_LT(inShadow, lit * 3 / 4) << "shadow " << inShadow << " vs lit ground " << lit << " at " << sx << "," << sy;

    // Without shadows the same spot is lit.
    sun->shadows = false;
    s.Step(1);
    const Picture unshadowed = s.Read();
    EXPECT_GT(Brightness(At(unshadowed, sx, sy)), lit * 9 / 10);
}

TEST(Renderer, SameSceneGivesTheSameBytesEveryTime) {
    Picture first;
    for (int run = 0; run < 2; ++run) {
        OffscreenScene s;
        RENDER_TEST_OPEN(s, 320, 180);
        s.Load("effects");
        s.Step(25);
        const Picture p = s.Read();
        ASSERT_FALSE(p.rgba.empty());
        if (run == 0) first = p;
        else EXPECT_TRUE(p.rgba == first.rgba) << "the second run drew a different picture";
    }
}

TEST(Renderer, ScriptedChangesShowInTheNextFrame) {
    OffscreenScene s;
    RENDER_TEST_OPEN(s, 320, 180);
    s.Load("shapes");
    s.Step(1);
    const Picture before = s.Read();
    SceneObject* crate = s.runtime->FindObjectByName("Crate");
    ASSERT_TRUE(crate);
    int x, y;
    ASSERT_TRUE(PixelOf(*Camera::main(), crate->transform().position(), before, x, y));

    // A scrolled texture moves on this crate only; the shared material stays as authored.
    auto* r = crate->GetComponent<MeshRenderer>();
    r->material().textureOffset = {0.5f, 0.f};
    s.Step(1);
    const Picture scrolled = s.Read();
    EXPECT_NE(Brightness(At(scrolled, x, y)), Brightness(At(before, x, y)));
    EXPECT_EQ(r->sharedMaterial()->textureOffset.x, 0.25f);

    // A disabled renderer draws nothing: the sky or ground shows through.
    r->SetEnabled(false);
    s.Step(1);
    const Picture gone = s.Read();
    const Rgb c = At(gone, x, y);
    EXPECT_GT(c.g, c.r) << "expected the green ground behind the crate";
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Renderer, HeadlessScreenshotIsTheSameEveryRun) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stride-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string shots[2];
    for (int i = 0; i < 2; ++i) {
        const std::string file = (dir / ("shot" + std::to_string(i) + ".png")).string();
        const std::string cmd = std::string(STRIDE_BINARY) + " --headless --frames 30 --scene effects-still --width 320 --height 180" +
                                " --assets " STRIDE_FIXTURE_DIR "/render --data-dir " + dir.string() +
                                " --screenshot " + file + " > " + (dir / "out.txt").string() + " 2>&1";
        const int rc = std::system(cmd.c_str());
        const std::string out = ReadAll((dir / "out.txt").string());
        if (rc != 0 && out.find("cannot open a window") != std::string::npos && !OnCi())
            GTEST_SKIP() << "no offscreen OpenGL context: " << out;
        ASSERT_EQ(rc, 0) << out;
        shots[i] = ReadAll(file);
    }
    Picture p;
    std::string error;
    ASSERT_TRUE(ReadPng(dir / "shot0.png", p, error)) << error;
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 180);
    EXPECT_TRUE(shots[0] == shots[1]) << "two runs wrote different pictures";
    std::filesystem::remove_all(dir);
}

// A scene made in code: a camera, and the sun unless asked otherwise.
struct BuiltScene {
    OffscreenScene s;
    Camera* camera = nullptr;
    Light* sun = nullptr;

    bool Open(int w, int h, RenderQuality quality, std::string& why) {
        s.quality = quality;
        if (!s.Open(w, h, why)) return false;
        s.runtime->ReplaceActiveScene("built", -1);
        SceneObject& cam = s.runtime->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        return true;
    }
    void AddSun(Vector3 euler) {
        SceneObject& o = s.runtime->CreateObject("Sun");
        o.transform().SetEulerAngles(euler);
        sun = &o.AddComponent<Light>();
    }
    Material* AddMaterial(const char* name, Color color, bool unlit = false) {
        auto m = std::make_unique<Material>();
        m->color = color;
        m->unlit = unlit;
        return static_cast<Material*>(s.runtime->assets().Add(std::string("built/") + name, std::move(m)));
    }
    MeshRenderer& Add(const char* mesh, Material* m, Vector3 position, Vector3 scale, Vector3 euler = {}) {
        SceneObject& o = s.runtime->CreateObject(mesh);
        o.transform().SetPosition(position);
        o.transform().SetEulerAngles(euler);
        o.transform().SetLocalScale(scale);
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(mesh);
        r.SetSharedMaterial(m);
        return r;
    }
};

#define BUILT_SCENE_OPEN(b, w, h, q)                                                                  \
    do {                                                                                              \
        std::string why_;                                                                             \
        if (!(b).Open((w), (h), (q), why_)) {                                                         \
            if (::render_test::OnCi()) FAIL() << "no offscreen OpenGL context on CI: " << why_;       \
            GTEST_SKIP() << "no offscreen OpenGL context: " << why_;                                  \
        }                                                                                             \
    } while (0)

// Pixels that are neither the shape's colour nor the background's: what smoothing leaves along edges.
int Blends(const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int v = At(p, x, y).r;
            if (v > 30 && v < 225) ++n;
        }
    return n;
}

TEST(Renderer, HighQualitySmoothsEdgesAndLeavesTheRestAlone) {
    Picture pictures[2];
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
        BuiltScene b;
        BUILT_SCENE_OPEN(b, 160, 120, q);
        b.camera->clearFlags = CameraClearFlags::SolidColor;
        b.camera->backgroundColor = Color::black();
        b.camera->transform().SetPosition({0, 0, -3.5f});
        b.s.runtime->CreateObject("Look").AddComponent<RenderSettings>().fog = false;
        // A white card turned a little: every edge is a staircase.
        b.Add("Box", b.AddMaterial("white", Color::white(), true), {0, 0, 0}, {2.4f, 1.6f, 0.1f}, {0, 0, 17});
        b.s.Step(1);
        pictures[q == RenderQuality::High ? 1 : 0] = b.s.Read();
    }
    const int hard = Blends(pictures[0]), smooth = Blends(pictures[1]);
    EXPECT_LT(hard, 20) << "without smoothing the card is white on black";
    EXPECT_GT(smooth, 150) << "smoothed edges have in-between shades (" << smooth << ")";
    // Away from the edges the two pictures are the same.
    EXPECT_EQ(At(pictures[0], 80, 60).r, At(pictures[1], 80, 60).r);
    EXPECT_EQ(At(pictures[0], 5, 5).r, At(pictures[1], 5, 5).r);
}

// How many pixels along a row climb from the darkest to the brightest tenth of the way between them.
int RampWidth(const Picture& p, int row, int from, int to) {
    int lo = 1000, hi = 0;
    for (int x = from; x < to; ++x) {
        lo = std::min(lo, Brightness(At(p, x, row)));
        hi = std::max(hi, Brightness(At(p, x, row)));
    }
    int n = 0;
    for (int x = from; x < to; ++x) {
        const int v = Brightness(At(p, x, row));
        if (v > lo + (hi - lo) / 10 && v < hi - (hi - lo) / 10) ++n;
    }
    return n;
}

// Looking straight down at a grey floor with a slab held above it, lit from the side: the edge of the
// slab's shadow runs down the picture, across the rows (soft at high quality, hard at low).
void BuildSlabShadow(BuiltScene& b) {
    b.camera->transform().SetPosition({0, 2.5f, 0});
    b.camera->transform().SetEulerAngles({90, 0, 0});
    b.camera->clearFlags = CameraClearFlags::SolidColor;
    b.AddSun({60, 90, 0});
    b.sun->shadowStrength = 1;
    auto& look = b.s.runtime->CreateObject("Look").AddComponent<RenderSettings>();
    look.fog = false;
    look.shadowDistance = 30;
    b.Add("Box", b.AddMaterial("floor", Color{0.6f, 0.6f, 0.6f, 1.f}), {0, -0.5f, 0}, {20, 1, 20});
    b.Add("Box", b.AddMaterial("slab", Color{0.6f, 0.6f, 0.6f, 1.f}), {-3, 0.8f, 0}, {4, 0.2f, 8});
}

TEST(Renderer, HighQualityShadowEdgesAreSofter) {
    int widths[2] = {0, 0};
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
        BuiltScene b;
        BUILT_SCENE_OPEN(b, 320, 240, q);
        BuildSlabShadow(b);
        b.s.Step(1);
        const Picture p = b.s.Read();
        widths[q == RenderQuality::High ? 1 : 0] = RampWidth(p, 120, 60, 320);
    }
    EXPECT_GE(widths[1], 3) << "a soft edge spreads over several pixels";
    EXPECT_GT(widths[1], widths[0]) << "low " << widths[0] << ", high " << widths[1];
}

// Each quality has a shadow map of its own: switching while running remakes it, in both directions,
// and the frame is the one a renderer started at that quality draws.
TEST(Renderer, SwitchingQualityDrawsWhatARendererStartedAtItDraws) {
    Picture started[2];
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
        BuiltScene b;
        BUILT_SCENE_OPEN(b, 320, 240, q);
        BuildSlabShadow(b);
        b.s.Step(1);
        started[q == RenderQuality::High ? 1 : 0] = b.s.Read();
    }
    ASSERT_FALSE(started[0].rgba == started[1].rgba) << "the two qualities draw the shadow's edge differently";
    // Started at low by the player's preference, as the game starts: its first map is low quality's.
    Preferences::ResetForTests();
    RenderQualitySetting::Store(RenderQuality::Low);
    BuiltScene b;
    BUILT_SCENE_OPEN(b, 320, 240, RenderQuality::Low);
    Preferences::ResetForTests();
    BuildSlabShadow(b);
    b.s.Step(1);
    for (RenderQuality q : {RenderQuality::High, RenderQuality::Low, RenderQuality::High}) {
        b.s.renderer->SetQuality(q);
        b.s.Step(1);
        EXPECT_TRUE(b.s.Read().rgba == started[q == RenderQuality::High ? 1 : 0].rgba) << RenderQualitySetting::Name(q);
    }
}

TEST(Renderer, SkyRunsFromTheZenithDownPastTheHorizonAndFogFadesIntoIt) {
    BuiltScene b;
    BUILT_SCENE_OPEN(b, 160, 240, RenderQuality::High);
    b.camera->fieldOfView = 90;
    b.camera->farClipPlane = 400;
    auto& look = b.s.runtime->CreateObject("Look").AddComponent<RenderSettings>();
    look.fog = true;
    look.fogStartDistance = 10;
    look.fogEndDistance = 100;
    look.skyTopColor = Color::FromHex(0x2050C0ff);
    look.skyHorizonColor = Color::FromHex(0xE0E8F0ff);
    look.fogColor = look.skyHorizonColor;
    look.skyBottomColor = Color::FromHex(0x203040ff);
    look.sunSize = 0;
    // A dark block far beyond the fog's end, on the right: it must show as the sky behind it.
    b.Add("Box", b.AddMaterial("post", Color::FromHex(0x401010ff)), {60, 20, 140}, {8, 8, 8});
    b.s.Step(1);
    const Picture p = b.s.Read();
    const int x = 40, horizon = 120;
    // Blue at the top, pale at the horizon, dark at the bottom, and changing all the way down: no flat band.
    EXPECT_GT(At(p, x, 2).b, At(p, x, 2).r + 60);
    EXPECT_GT(Brightness(At(p, x, horizon)), 600);
    EXPECT_LT(Brightness(At(p, x, 237)), 300);
    for (int y = horizon + 20; y < 230; y += 20)
        EXPECT_GT(Brightness(At(p, x, y)), Brightness(At(p, x, y + 10))) << "row " << y;

    int px, py;
    ASSERT_TRUE(PixelOf(*b.camera, {60, 20, 140}, p, px, py));
    const Rgb post = At(p, px, py), sky = At(p, 40, py);
    EXPECT_LT(std::abs(post.r - sky.r) + std::abs(post.g - sky.g) + std::abs(post.b - sky.b), 24)
        << "far fog takes the sky's colour";
}

TEST(Renderer, FramesAfterTheFirstAllocateNothing) {
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High}) {
        OffscreenScene s;
        s.quality = q;
        RENDER_TEST_OPEN(s, 320, 180);
        s.Load("patterns");
        s.Step(3);
        test_support::AllocationCounter counter;
        for (int i = 0; i < 20; ++i) s.renderer->Render();
        EXPECT_EQ(counter.count(), 0u) << RenderQualitySetting::Name(q);
    }
}

}  // namespace
}  // namespace render_test
