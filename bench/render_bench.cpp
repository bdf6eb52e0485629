// Rendering cost of a course: the game's sandbox (assets/scenes/sandbox.json), a level of the gameplay
// scene, or, when the game's assets are missing, a built-in course of a few hundred boxes, spheres and
// capsules with the sun's shadows, sky, fog, a particle system, a trail and a HUD. Drawn into an
// offscreen context; prints frames per second, processor time per frame (all threads, llvmpipe's
// included: steadier than wall time on a busy machine) and heap allocations per steady-state frame
// (counted by replacing the global allocator; STRIDE_ALLOC_TRACE=N prints the call stacks of the first
// N made in the timed frames, see AllocationCounter.h).
//
// Without any of the options of a single run it measures the cases the renderer is held to, each in a
// process of its own on two llvmpipe threads (LP_NUM_THREADS=2 unless already set): the sandbox and the
// busiest level at 1280x720 and 1920x1080, at low and high quality, the median of --repeat runs each,
// with the aim of each case and whether it was met.
//
// With --ghost, that ghost runs the course along (what racing a ghost costs the frame).
//
//   render_bench [--frames N] [--repeat R]
//   render_bench [--frames N] [--width W] [--height H] [--quality low|high] [--screenshot FILE]
//                [--scene NAME | --mode MODE --level N] [--ghost FILE]

#include "game/flow/Game.h"
#include "game/flow/GameSaver.h"
#include "game/flow/Modes.h"

#include "game/GameClasses.h"
#include "game/ghost/GhostFile.h"
#include "game/ghost/GhostRace.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AllocationCounter.h"

using bench::g_allocations;

extern char** environ;


namespace {

using namespace engine;

// Spins and bobs like a collectable.
struct Bobber : Component {
    float phase = 0;
    void Update() override {
        const float t = Time::time() + phase;
        transform().SetLocalEulerAngles({0, t * 90.f, 0});
        auto p = transform().localPosition();
        p.y = 1.2f + 0.15f * std::sin(t * 3.f);
        transform().SetLocalPosition(p);
    }
};

// Runs back and forth along the lane, like a character.
struct Runner : Component {
    float speed = 4, span = 6, phase = 0;
    void Update() override {
        auto p = transform().localPosition();
        p.z = span * std::sin((Time::time() + phase) * speed / span);
        transform().SetLocalPosition(p);
    }
};

Material* MakeMaterial(Runtime& rt, const char* name, Color c) {
    auto m = std::make_unique<Material>();
    m->color = c;
    return static_cast<Material*>(rt.assets().Add(std::string("bench/") + name, std::move(m)));
}

MeshRenderer& Solid(Runtime& rt, const char* mesh, Material* mat, Vector3 pos, Vector3 scale, Transform* parent = nullptr) {
    auto& o = rt.CreateObject(mesh, parent);
    o.transform().SetLocalPosition(pos);
    o.transform().SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.SetSharedMaterial(mat);
    return r;
}

void BuildCourse(Runtime& rt) {
    Material* ground = MakeMaterial(rt, "ground", Color::FromHex(0x7CB85Aff));
    Material* platform = MakeMaterial(rt, "platform", Color::FromHex(0xD9A066ff));
    Material* stone = MakeMaterial(rt, "stone", Color::FromHex(0x9AA3ADff));
    Material* coin = MakeMaterial(rt, "coin", Color::FromHex(0xF7C948ff));
    Material* enemy = MakeMaterial(rt, "enemy", Color::FromHex(0xD64541ff));
    Material* hero = MakeMaterial(rt, "hero", Color::FromHex(0x3D7DD8ff));
    coin->emissionColor = Color{0.25f, 0.18f, 0.f, 1.f};

    // Nothing lies under the ground for it to shade, so it casts nothing (as a level would author it).
    Solid(rt, "Plane", ground, {0, 0, 60}, {8, 1, 16}).castShadows = false;
    int count = 1;
    // Platforms and walls along the lane.
    for (int i = 0; i < 120; ++i) {
        const float z = static_cast<float>(i) * 1.5f;
        const float h = 0.5f + static_cast<float>((i * 7) % 5) * 0.4f;
        Solid(rt, "Box", i % 3 ? platform : stone, {static_cast<float>((i % 2) * 3 - 1), h * 0.5f, z}, {2.f, h, 1.2f});
        ++count;
    }
    // Coins over the platforms.
    for (int i = 0; i < 120; ++i) {
        auto& r = Solid(rt, "Sphere", coin, {static_cast<float>((i % 2) * 3 - 1), 2.5f, static_cast<float>(i) * 1.5f}, {0.5f, 0.5f, 0.5f});
        r.castShadows = i % 2 == 0;
        r.sceneObject().AddComponent<Bobber>().phase = static_cast<float>(i) * 0.3f;
        ++count;
    }
    // Characters.
    for (int i = 0; i < 60; ++i) {
        auto& holder = rt.CreateObject("Lane");
        holder.transform().SetPosition({static_cast<float>((i % 3) - 1) * 2.5f, 0, static_cast<float>(i) * 3.f});
        auto& r = Solid(rt, "Capsule", i % 4 ? enemy : hero, {0, 1, 0}, {0.8f, 0.8f, 0.8f}, &holder.transform());
        auto& run = r.sceneObject().AddComponent<Runner>();
        run.phase = static_cast<float>(i);
        run.span = 1.5f;
        ++count;
    }
    // Pillars in the background.
    for (int i = 0; i < 40; ++i) {
        Solid(rt, "Cylinder", stone, {i % 2 ? -9.f : 9.f, 2.f, static_cast<float>(i) * 4.5f}, {1.2f, 2.f, 1.2f});
        ++count;
    }
    std::printf("objects with a MeshRenderer: %d\n", count);

    auto& cam = rt.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({-9.f, 6.f, -6.f});
    cam.transform().LookAt({0.f, 1.f, 10.f});
    cam.AddComponent<Camera>();
    auto& sun = rt.CreateObject("Sun");
    sun.transform().SetEulerAngles({45.f, 35.f, 0.f});
    sun.AddComponent<Light>().color = Color::FromHex(0xFFF4E0ff);
    rt.CreateObject("Render Settings").AddComponent<RenderSettings>();

    auto& dust = rt.CreateObject("Dust");
    dust.transform().SetPosition({0.f, 0.2f, 4.f});
    auto& ps = dust.AddComponent<ParticleSystem>();
    ps.rateOverTime = 60;
    ps.maxParticles = 120;
    ps.color = Color{0.85f, 0.78f, 0.62f, 0.8f};
    ps.startSize = FloatRange(0.2f, 0.4f);
    ps.startSpeed = FloatRange(0.8f, 1.6f);
    ps.shapeAngle = 40;

    auto& hand = rt.CreateObject("Hand");
    hand.transform().SetPosition({1.f, 1.2f, 2.f});
    hand.AddComponent<Runner>().span = 2.f;
    auto& trail = hand.AddComponent<TrailRenderer>();
    trail.color = Color{1.f, 1.f, 1.f, 0.8f};
    trail.minVertexDistance = 0.02f;

    auto& canvasObject = rt.CreateObject("HUD");
    canvasObject.AddComponent<Canvas>();
    for (int i = 0; i < 3; ++i) {
        auto& label = rt.CreateObject("Label", &canvasObject.transform());
        auto& lr = label.AddComponent<RectTransform>();
        lr.anchorMin = lr.anchorMax = {0.f, 1.f};
        lr.pivot = {0.f, 1.f};
        lr.anchoredPosition = {24.f, -24.f - 56.f * static_cast<float>(i)};
        lr.sizeDelta = {320.f, 52.f};
        label.AddComponent<Image>().color = Color{0.f, 0.f, 0.f, 0.35f};
        auto& textObject = rt.CreateObject("Text", &label.transform());
        auto& tr = textObject.AddComponent<RectTransform>();
        tr.anchorMin = {0.f, 0.f};
        tr.anchorMax = {1.f, 1.f};
        tr.sizeDelta = {-24.f, 0.f};
        auto& text = textObject.AddComponent<Text>();
        text.text = i == 0 ? "Coins 042" : i == 1 ? "Retries 03" : "Time 1:07";
        text.fontSize = 34;
        text.alignment = TextAnchor::MiddleLeft;
        text.fontStyle = FontStyle::Bold;
    }
}

// The level dearest to draw: the most processor time a frame at high quality of every shipped level at
// its start, and the most shadow casters (render_bench --mode M --level N, each level in turn).
constexpr const char* k_busiestMode = "STARTER";
constexpr int k_busiestLevel = 5;

struct AimCase {
    const char* scene;  // "sandbox", or the busiest level
    int width, height;
    const char* quality;
    double aimFps;  // 0: no frame rate is asked of it, only no allocations
};

// What a slow machine must reach at low quality, and what everything on must reach at high.
constexpr AimCase k_aimCases[] = {
    {"sandbox", 1280, 720, "low", 300.0},   {"sandbox", 1280, 720, "high", 120.0},
    {"sandbox", 1920, 1080, "low", 0.0},    {"sandbox", 1920, 1080, "high", 60.0},
    {"level", 1280, 720, "low", 0.0},       {"level", 1280, 720, "high", 120.0},
    {"level", 1920, 1080, "low", 0.0},      {"level", 1920, 1080, "high", 60.0},
};

struct RunResult {
    bool ok = false;
    double fps = 0.0, cpuMs = 0.0, allocations = 0.0, drawAllocations = 0.0;
    int drawCalls = 0, meshes = 0;
};

// Runs this executable once for one case and reads its figures from what it prints.
RunResult RunOnce(const std::string& self, const AimCase& c, int frames) {
    std::vector<std::string> args = {self, "--frames", std::to_string(frames), "--width", std::to_string(c.width),
                                     "--height", std::to_string(c.height), "--quality", c.quality};
    if (std::string(c.scene) == "sandbox") {
        args.insert(args.end(), {"--scene", "sandbox"});
    } else {
        args.insert(args.end(), {"--mode", k_busiestMode, "--level", std::to_string(k_busiestLevel)});
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    int out[2];
    if (pipe(out) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its log too: shown only when the run fails.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0) return r;
    int status = 0;
    waitpid(pid, &status, 0);
    auto number = [&text](const char* label, double& value) {
        const size_t at = text.find(label);
        if (at == std::string::npos) return false;
        value = std::strtod(text.c_str() + at + std::strlen(label), nullptr);
        return true;
    };
    double drawCalls = 0, meshes = 0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && number("frames per second: ", r.fps) &&
           number("processor time per frame: ", r.cpuMs) && number("heap allocations per frame: ", r.allocations) &&
           number("heap allocations per frame in drawing alone: ", r.drawAllocations) &&
           number("draw calls ", drawCalls) && number("meshes in view ", meshes);
    r.drawCalls = static_cast<int>(drawCalls);
    r.meshes = static_cast<int>(meshes);
    if (!r.ok) std::fprintf(stderr, "render_bench: a %s run at %dx%d %s failed:\n%s", c.scene, c.width, c.height, c.quality, text.c_str());
    return r;
}

int RunAims(int frames, int repeat) {
    setenv("LP_NUM_THREADS", "2", 0);
    std::string self;
    {
        std::error_code ec;
        self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        if (ec || self.empty()) {
            std::fprintf(stderr, "render_bench: cannot find its own executable\n");
            return 1;
        }
    }
    double load[3] = {0, 0, 0};
    const bool loadKnown = getloadavg(load, 3) > 0;
    std::printf("LP_NUM_THREADS=%s, %d frames a run, median of %d runs; busiest level: %s level %d\n",
                std::getenv("LP_NUM_THREADS"), frames, repeat, k_busiestMode, k_busiestLevel);
    if (loadKnown)
        std::printf("machine load %.1f on %ld cores (frames per second fall on a busy machine; processor time is steadier)\n",
                    load[0], sysconf(_SC_NPROCESSORS_ONLN));
    constexpr size_t k_cases = sizeof(k_aimCases) / sizeof(k_aimCases[0]);
    std::vector<std::vector<RunResult>> runs(k_cases);
    // Rounds over every case rather than one case after another, so a change of load spreads over all.
    for (int k = 0; k < repeat; ++k)
        for (size_t i = 0; i < k_cases; ++i) runs[i].push_back(RunOnce(self, k_aimCases[i], frames));
    // allocs: heap allocations a frame, the whole frame's and (after the slash) the drawing's alone.
    std::printf("\n%-9s %-10s %-5s %8s %9s %8s %12s %6s %6s  %s\n", "scene", "size", "qual", "fps", "ms/frame", "cpu ms",
                "allocs", "draws", "meshes", "aim");
    int missed = 0;
    for (size_t i = 0; i < k_cases; ++i) {
        const AimCase& c = k_aimCases[i];
        std::vector<RunResult> ok;
        for (const RunResult& r : runs[i])
            if (r.ok) ok.push_back(r);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        if (ok.empty()) {
            std::printf("%-9s %-10s %-5s %8s\n", c.scene, size.c_str(), c.quality, "failed");
            ++missed;
            continue;
        }
        std::sort(ok.begin(), ok.end(), [](const RunResult& a, const RunResult& b) { return a.fps < b.fps; });
        const RunResult& m = ok[ok.size() / 2];
        double allocations = 0, drawAllocations = 0;
        for (const RunResult& r : ok) {
            allocations = std::max(allocations, r.allocations);
            drawAllocations = std::max(drawAllocations, r.drawAllocations);
        }
        const bool met = m.fps >= c.aimFps && allocations == 0.0;
        if (!met) ++missed;
        const std::string aim = (c.aimFps > 0 ? ">= " + std::to_string(static_cast<int>(c.aimFps)) + " fps, " : std::string()) +
                                "0 allocations";
        char allocs[32];
        std::snprintf(allocs, sizeof allocs, "%.2f/%.2f", allocations, drawAllocations);
        std::printf("%-9s %-10s %-5s %8.1f %9.2f %8.2f %12s %6d %6d  %s: %s\n", c.scene, size.c_str(), c.quality, m.fps,
                    1000.0 / m.fps, m.cpuMs, allocs, m.drawCalls, m.meshes, aim.c_str(), met ? "met" : "NOT met");
    }
    std::printf("\n%s\n", missed ? "some aims not met" : "every aim met");
    return 0;
}

}  // namespace

// What the mode and level screens would set before the gameplay scene's first frame.
bool StartLevel(const std::string& modeName, int level) {
    using namespace KESTRELBAY::StrideKit;
    const std::optional<Modes> mode = ModeFromText(modeName);
    Game* game = Game::instance();
    if (!mode || !game) return false;
    game->CurrentMode = *mode;
    if (level < 0 || level >= static_cast<int>(game->Currentlevels().size())) return false;
    if (GameSaver* saver = GameSaver::instance()) {
        std::optional<GameData> data = saver->Load(*mode);
        if (!data) data = GameData::Create(ModeText(*mode));
        game->LoadState(*mode, *data);
    }
    game->CurrentLevelNumber = level;
    return true;
}

int main(int argc, char** argv) {
    RegisterGameClasses();
    int frames = 600, width = 1280, height = 720, level = 0;
    int repeat = 3;
    bool single = false;
    std::string screenshot, quality, scene = "sandbox", mode, ghost;
    for (int i = 1; i + 1 < argc; i += 2) {
        single = single || (std::strcmp(argv[i], "--frames") && std::strcmp(argv[i], "--repeat"));
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--repeat")) repeat = std::clamp(std::atoi(argv[i + 1]), 1, 100);
        else if (!std::strcmp(argv[i], "--width")) width = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--height")) height = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--screenshot")) screenshot = argv[i + 1];
        else if (!std::strcmp(argv[i], "--quality")) quality = argv[i + 1];
        else if (!std::strcmp(argv[i], "--scene")) scene = argv[i + 1];
        else if (!std::strcmp(argv[i], "--mode")) mode = argv[i + 1];
        else if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--ghost")) ghost = argv[i + 1];
    }
    if (!single) return RunAims(frames, repeat);
    if (!mode.empty()) scene = "gameplay";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Saves and preferences of a level go to a folder of their own, never the player's.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("stride-render-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    Application::SetPersistentDataPath(data);

    Runtime rt;
    std::string error;
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    auto window = Window::Open(wo, error);
    if (!window) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    Renderer* renderer = Renderer::Attach(*window, error);
    if (!renderer) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    if (!quality.empty()) {
        RenderQuality q;
        if (!RenderQualitySetting::Parse(quality, q)) {
            std::fprintf(stderr, "render_bench: --quality is low or high\n");
            return 2;
        }
        renderer->SetQuality(q);
    }
    std::vector<AssetError> errors;
    if (std::filesystem::exists(rt.assetRoot() / "scenes" / (scene + ".json")) && rt.sceneManager().LoadSceneNow(scene, errors)) {
        if (!mode.empty() && !StartLevel(mode, level)) {
            std::fprintf(stderr, "render_bench: no level %d in mode %s\n", level, mode.c_str());
            return 2;
        }
        std::printf("scene: assets/scenes/%s.json%s\n", scene.c_str(),
                    mode.empty() ? "" : (", " + mode + " level " + std::to_string(level)).c_str());
    } else {
        for (const auto& e : errors) Log::Error(e.ToString());
        std::printf("scene: built-in course\n");
        BuildCourse(rt);
    }
    if (!ghost.empty()) {
        std::optional<GhostRecording> recording = GhostFile::Read(ghost, error);
        if (!recording) {
            std::fprintf(stderr, "render_bench: %s: %s\n", ghost.c_str(), error.c_str());
            return 1;
        }
        std::printf("ghost: %s, %zu frames\n", ghost.c_str(), recording->frameCount());
        GhostRace::SetGhost(std::make_shared<const GhostRecording>(std::move(*recording)));
        rt.CreateObject("Ghost Race").AddComponent<GhostRace>();
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("%dx%d offscreen on %s, LP_NUM_THREADS=%s, %s quality\n", width, height, window->rendererName().c_str(),
                threads ? threads : "(all cores)", RenderQualitySetting::Name(renderer->quality()));

    for (int i = 0; i < 30; ++i) rt.Frame(1.0 / 60.0);  // past starts, shader compiles, first uploads
    const uint64_t allocationsBefore = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    timespec cpu0{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
    bench::TraceAllocations(true);
    for (int i = 0; i < frames; ++i) rt.Frame(1.0 / 60.0);
    bench::TraceAllocations(false);
    // The renderer only queues work: wait for the last frame to finish before stopping the clock.
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    renderer->ReadFrame(pixels, w, h);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timespec cpu1{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
    const double cpuSeconds = static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + 1e-9 * static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec);
    const uint64_t allocations = g_allocations.load() - allocationsBefore;

    // The renderer's own share: the same frame drawn again with nothing else running.
    constexpr int k_drawOnly = 60;
    const uint64_t drawBefore = g_allocations.load();
    for (int i = 0; i < k_drawOnly; ++i) renderer->Render();
    const uint64_t drawAllocations = g_allocations.load() - drawBefore;

    const RenderStats& s = renderer->stats();
    std::printf("frames: %d in %.3f s\n", frames, seconds);
    std::printf("frames per second: %.1f (%.2f ms per frame)\n", frames / seconds, 1000.0 * seconds / frames);
    std::printf("processor time per frame: %.2f ms (all threads)\n", 1000.0 * cpuSeconds / frames);
    std::printf("draw calls %d, meshes in view %d, shadow casters %d, particles %d, trails %d, UI quads %d\n",
                s.drawCalls, s.meshes, s.shadowCasters, s.particles, s.trails, s.uiQuads);
    std::printf("heap allocations per frame: %.2f\n", static_cast<double>(allocations) / frames);
    std::printf("heap allocations per frame in drawing alone: %.2f\n", static_cast<double>(drawAllocations) / k_drawOnly);
    int rc = 0;
    if (!screenshot.empty() && !renderer->SaveScreenshot(screenshot, error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        rc = 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return rc;
}
