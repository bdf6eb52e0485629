// What the renderer must get right beyond matching stored pictures: shadows under characters in the
// air, the same picture every time, screenshots from the command line.

#include "RenderTestSupport.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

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

}  // namespace
}  // namespace render_test
