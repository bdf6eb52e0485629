// Whole levels, headless, as `stride --headless --replay` plays them: each shipped replay, and a generated
// busy course (the sandbox with its replay, plus 300 coins along the way, 50 moving platforms, 200 boxes
// asleep and 20 patrolling walkers beside it). Over the frames after the first four seconds it prints the
// median time of a frame, the real-time factor that gives (the frame's simulated time over it), the mean, and heap
// allocations a frame, ours (the global allocator) and Bullet's apart. The median is the figure a busy
// machine disturbs least. Steady frames are those after the warm-up up to the level's end (the frame
// that finishes a level shows its panel and writes the save): of those it prints how many allocated,
// ours and Bullet's apart. With --strict it exits 1 when any steady frame allocated of ours.
// STRIDE_ALLOC_TRACE=N prints the call stacks of the first N allocations after the warm-up
// (AllocationCounter.h) and which frames they were in.
//
//   level_bench [--repeat N] [--assets DIR] [--only NAME] [--strict]
// Each run is played N times (default 3) in a fresh runtime; the one with the lowest median is printed.

#include "game/GameClasses.h"
#include "game/flow/Game.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelScore.h"
#include "game/flow/Modes.h"
#include "game/player/Player.h"
#include "game/waypoint/WaypointManager.h"

#include "engine/assets/Asset.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Screen.h"

#include "AllocationCounter.h"
#include "BulletAllocationCounter.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace engine;
using Clock = std::chrono::steady_clock;

using bench::g_bulletAllocations;

// Frames before this one start the level (first contacts, the boxes settling and falling asleep): they
// are played but not counted.
constexpr uint64_t k_warmFrames = 240;

struct Course {
    std::string name;
    std::string scene;
    std::string mode;  // empty: the scene alone
    int level = 0;
    fs::path replay;
    std::function<void(Runtime&)> populate;  // more objects, after the scene is loaded
};

struct Result {
    uint64_t frames = 0;
    double wall = 0, simulated = 0;
    double median = 0, dt = 0;  // of one frame
    double allocationsPerFrame = 0, bulletAllocationsPerFrame = 0;
    uint64_t steadyFrames = 0, oursFrames = 0, bulletFrames = 0;  // steady frames, and those that allocated
    size_t bodies = 0, asleep = 0;  // at the end
    bool ok = false;
};

// What the mode screens would have chosen before the gameplay scene's first frame.
bool StartLevel(const Course& c) {
    using namespace KESTRELBAY::StrideKit;
    if (c.mode.empty()) return true;
    const std::optional<Modes> mode = ModeFromText(c.mode);
    Game* game = Game::instance();
    if (!mode || !game) return false;
    game->CurrentMode = *mode;
    if (c.level >= static_cast<int>(game->Currentlevels().size())) return false;
    if (GameSaver* saver = GameSaver::instance()) {
        std::optional<GameData> data = saver->Load(*mode);
        if (!data) {
            data = GameData::Create(ModeText(*mode));
            saver->Save(*data, *mode);
        }
        game->LoadState(*mode, *data);
    }
    game->CurrentLevelNumber = c.level;
    return true;
}

Result Play(const Course& c, const fs::path& assets, const fs::path& data) {
    Result r;
    fs::remove_all(data);
    fs::create_directories(data);
    Application::SetPersistentDataPath(data);
    RuntimeOptions ro;
    ro.assetRoot = assets;
    Runtime rt(ro);
    std::vector<AssetError> errors;
    rt.assets().Load("settings/ExecutionOrder.json", errors);
    Screen::SetSize(1280, 720);
    if (!rt.sceneManager().LoadSceneNow(c.scene, errors) || !StartLevel(c)) {
        std::fprintf(stderr, "level_bench: cannot start %s\n", c.name.c_str());
        return r;
    }
    if (c.populate) c.populate(rt);
    std::unique_ptr<Replay> replay = Replay::Load(c.replay, errors);
    if (!replay) {
        std::fprintf(stderr, "level_bench: cannot read %s\n", c.replay.string().c_str());
        return r;
    }
    const double dt = replay->fixedDt();
    // A level's end stops its clock (the finisher then shows the panel, records the run and saves).
    bool clockRan = false, finished = false;
    InputSystem::Get().StartReplay(std::move(replay));
    Application::SetPlaying(true);
    uint64_t ours = 0, bullet = 0;
    double simulatedBefore = 0;
    Clock::time_point start;
    uint64_t played = 0;
    std::vector<double> times;
    times.reserve(1 << 16);
    for (;;) {
        const Replay* playing = InputSystem::Get().replay();
        if (!playing || playing->finished() || rt.quitRequested()) break;
        if (played == k_warmFrames) {
            ours = bench::g_allocations.load();
            bullet = g_bulletAllocations.load();
            simulatedBefore = Time::timeAsDouble();
            start = Clock::now();
        }
        const bool counted = played >= k_warmFrames;
        const uint64_t oursBefore = bench::g_allocations.load(), bulletBefore = g_bulletAllocations.load();
        bench::TraceAllocations(counted);
        const auto before = Clock::now();
        rt.Frame(dt);
        const auto after = Clock::now();
        bench::TraceAllocations(false);
        if (const KESTRELBAY::StrideKit::LevelScore* score = KESTRELBAY::StrideKit::LevelScore::instance()) {
            finished = finished || (clockRan && score->stopTime);
            clockRan = clockRan || !score->stopTime;
        }
        if (counted) {
            if (times.size() < times.capacity()) times.push_back(std::chrono::duration<double>(after - before).count());
            const uint64_t oursNow = bench::g_allocations.load() - oursBefore;
            const uint64_t bulletNow = g_bulletAllocations.load() - bulletBefore;
            if (!finished) {
                ++r.steadyFrames;
                r.oursFrames += oursNow > 0;
                r.bulletFrames += bulletNow > 0;
            }
            if (oursNow + bulletNow > 0 && std::getenv("STRIDE_ALLOC_TRACE"))
                std::fprintf(stderr, "frame %llu%s: %llu allocations of ours, %llu of Bullet's\n",
                             static_cast<unsigned long long>(played), finished ? " (level ended)" : "",
                             static_cast<unsigned long long>(oursNow), static_cast<unsigned long long>(bulletNow));
        }
        ++played;
    }
    if (played <= k_warmFrames) {
        std::fprintf(stderr, "level_bench: %s is shorter than its warm-up\n", c.name.c_str());
        return r;
    }
    r.wall = std::chrono::duration<double>(Clock::now() - start).count();
    r.simulated = Time::timeAsDouble() - simulatedBefore;
    r.frames = played - k_warmFrames;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    r.median = times[times.size() / 2];
    r.dt = dt;
    const double steady = static_cast<double>(r.frames);
    r.allocationsPerFrame = static_cast<double>(bench::g_allocations.load() - ours) / steady;
    r.bulletAllocationsPerFrame = static_cast<double>(g_bulletAllocations.load() - bullet) / steady;
    std::vector<Rigidbody*> bodies;
    rt.FindObjectsOfType(bodies);
    r.bodies = bodies.size();
    r.asleep = static_cast<size_t>(std::count_if(bodies.begin(), bodies.end(), [](Rigidbody* b) { return b->IsSleeping(); }));
    Application::SetPlaying(false);
    r.ok = r.frames > 0;
    return r;
}

// ---- the busy course's own objects ----

// A platform going back and forth along x, moved as a kinematic body each physics step.
struct Shuttle : Component {
    Vector3 origin;
    float phase = 0;
    Rigidbody* body = nullptr;
    void Start() override {
        origin = transform().position();
        body = GetComponent<Rigidbody>();
    }
    void FixedUpdate() override {
        const float t = Time::fixedTime() + phase;
        body->MovePosition(origin + Vector3{3 * std::sin(t), 0, 0});
    }
};

void AddBox(Runtime& rt, const char* name, Vector3 at, Vector3 size) {
    auto& o = rt.CreateObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>().size = size;
}

void Populate(Runtime& rt) {
    std::vector<AssetError> errors;
    // 300 coins along the walk of the sandbox replay (up the z axis), some of them on its line.
    if (Prefab* coin = rt.assets().Load<Prefab>("prefabs/objects/Coin.json", errors))
        for (int i = 0; i < 300; ++i) {
            const float x = static_cast<float>(i % 5) * 1.5f - 3.0f;
            Instantiate(*coin, Vector3{x, 1.5f, 5.0f + static_cast<float>(i / 5) * 2.4f}, Quaternion::identity());
        }
    // A field beside the walk for what follows.
    AddBox(rt, "BusyGround", {40, -0.5f, 75}, {40, 1, 160});
    // 50 moving platforms.
    for (int i = 0; i < 50; ++i) {
        auto& o = rt.CreateObject("BusyPlatform");
        o.transform().SetPosition({30 + static_cast<float>(i % 2) * 10, 1.5f, 5 + static_cast<float>(i) * 3});
        o.AddComponent<BoxCollider>().size = {3, 0.4f, 2};
        auto& body = o.AddComponent<Rigidbody>();
        body.isKinematic = true;
        o.AddComponent<Shuttle>().phase = static_cast<float>(i);
    }
    // 200 boxes resting on the field; they fall asleep after two seconds.
    for (int i = 0; i < 200; ++i) {
        auto& o = rt.CreateObject("BusyCrate");
        o.transform().SetPosition({46 + static_cast<float>(i % 10) * 1.5f, 0.5f, 5 + static_cast<float>(i / 10) * 7});
        o.AddComponent<BoxCollider>().size = {1, 1, 1};
        o.AddComponent<Rigidbody>();
    }
    // 20 walkers patrolling between two points each on the field, beside the boxes.
    if (Prefab* walker = rt.assets().Load<Prefab>("prefabs/enemies/Walker.json", errors))
        for (int i = 0; i < 20; ++i) {
            const Vector3 from{24 + static_cast<float>(i % 2) * 3, 0.61f, 8 + static_cast<float>(i) * 7};
            SceneObject* o = Instantiate(*walker, from, Quaternion::identity());
            auto* route = o ? o->GetComponent<KESTRELBAY::StrideKit::WaypointManager>() : nullptr;
            if (!route) continue;
            for (const Vector3 at : {from, from + Vector3{0, 0, 5}}) {
                auto& point = rt.CreateObject("BusyWaypoint");
                point.transform().SetPosition(at);
                route->waypoints.emplace_back(&point.transform());
            }
        }
    for (const AssetError& e : errors) std::fprintf(stderr, "level_bench: %s\n", e.ToString().c_str());
}

std::vector<Course> Courses(const fs::path& assets) {
    std::vector<Course> out;
    std::vector<fs::path> replays;
    for (const auto& e : fs::directory_iterator(assets / "replays"))
        if (e.path().extension() == ".json") replays.push_back(e.path());
    std::sort(replays.begin(), replays.end());
    for (const fs::path& p : replays) {
        Course c;
        c.name = p.stem().string();
        c.replay = p;
        // "gameplay-<mode>-<level>" and "<mode>-<level>" play a level of the gameplay scene; any other
        // name is its scene's, up to a first dash ("sandbox-zones" plays in the sandbox).
        const std::string stem = c.name;
        const size_t dash = stem.rfind('-');
        const size_t from = stem.rfind("gameplay-", 0) == 0 ? 9 : 0;
        std::string mode = dash != std::string::npos && dash > from ? stem.substr(from, dash - from) : std::string();
        std::transform(mode.begin(), mode.end(), mode.begin(), [](unsigned char ch) { return std::toupper(ch); });
        if (ModeFromText(mode)) {
            c.scene = "gameplay";
            c.mode = mode;
            c.level = std::atoi(stem.c_str() + dash + 1);
        } else {
            c.scene = stem.substr(0, stem.find('-'));
        }
        out.push_back(c);
    }
    Course busy;
    busy.name = "busy-course";
    busy.scene = "sandbox";
    busy.replay = assets / "replays" / "sandbox.json";
    busy.populate = Populate;
    out.push_back(busy);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bench::CountBulletAllocations();
    int repeat = 3;
    fs::path assets = Application::DefaultAssetPath();
    std::string only;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc) repeat = std::clamp(std::atoi(argv[++i]), 1, 100);
        else if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--strict") strict = true;
        else {
            std::fprintf(stderr, "usage: level_bench [--repeat N] [--assets DIR] [--only NAME] [--strict]\n");
            return 2;
        }
    }
    RegisterGameClasses();
    Log::SetMinLevel(LogLevel::Error);
    const fs::path data = fs::temp_directory_path() / ("level_bench." + std::to_string(::getpid()));
    int failures = 0, allocating = 0;
    std::printf("%-20s %7s %16s %14s %12s %13s %17s %14s %26s\n", "run", "frames", "us/frame median",
                "real-time x", "us/frame mean", "allocs/frame", "bullet allocs/fr", "bodies asleep",
                "steady frames allocating");
    for (const Course& c : Courses(assets)) {
        if (!only.empty() && c.name != only) continue;
        std::optional<Result> best;
        for (int k = 0; k < repeat; ++k) {
            const Result r = Play(c, assets, data);
            if (!r.ok) break;
            if (!best || r.median < best->median) best = r;
        }
        if (!best) {
            ++failures;
            continue;
        }
        const double frames = static_cast<double>(best->frames);
        std::printf("%-20s %7llu %16.1f %14.0f %12.1f %13.2f %17.2f %8zu of %-4zu %6llu + %-6llu of %5llu\n", c.name.c_str(),
                    static_cast<unsigned long long>(best->frames), best->median * 1e6, best->dt / best->median,
                    best->wall / frames * 1e6, best->allocationsPerFrame, best->bulletAllocationsPerFrame,
                    best->asleep, best->bodies, static_cast<unsigned long long>(best->oursFrames),
                    static_cast<unsigned long long>(best->bulletFrames), static_cast<unsigned long long>(best->steadyFrames));
        allocating += best->oursFrames > 0;
    }
    std::printf("steady frames allocating: ours + Bullet's of the steady frames (after the warm-up, before the level's end)\n");
    std::error_code ec;
    fs::remove_all(data, ec);
    if (strict && allocating) {
        std::fprintf(stderr, "level_bench: %d runs allocated of ours in steady frames (STRIDE_ALLOC_TRACE=N shows where)\n",
                     allocating);
        return 1;
    }
    return failures ? 1 : 0;
}
