// A course with 20 enemies (10 patrolling their routes, 10 chasing the player) and 50 moving platforms,
// headless at 60 frames per second: microseconds per frame and heap allocations per steady-state frame.

#include "game/GameClasses.h"
#include "game/enemy/Enemy.h"
#include "game/player/Player.h"
#include "game/waypoint/MovingPlatform.h"
#include "game/waypoint/WaypointManager.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <cmath>
#include <cstdio>
#include <string>

using bench::g_allocations;
using namespace KESTRELBAY::StrideKit;

namespace {

engine::SceneObject* Spawn(engine::Runtime& rt, const char* prefab, engine::Vector3 at) {
    std::vector<engine::AssetError> errors;
    auto* p = rt.assets().Load<engine::Prefab>(prefab, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.ToString().c_str());
    return p ? engine::Instantiate(*p, at, engine::Quaternion::identity()) : nullptr;
}

engine::Transform& Point(engine::Runtime& rt, engine::Vector3 at) {
    engine::SceneObject& o = rt.CreateObject("Waypoint");
    o.transform().SetPosition(at);
    return o.transform();
}

void Block(engine::Runtime& rt, engine::Vector3 center, engine::Vector3 size) {
    engine::SceneObject& o = rt.CreateObject("Block");
    o.transform().SetPosition(center);
    o.AddComponent<engine::BoxCollider>().size = size;
}

// The player stands on a pillar the chasers cannot climb: they spot it, run at it and press against the
// pillar for as long as the run lasts, so every frame holds the chase, the sight check and the contacts.
void BuildCourse(engine::Runtime& rt) {
    rt.ReplaceActiveScene("enemy_bench", -1);
    Block(rt, {0, -0.5f, 0}, {200, 1, 400});
    Block(rt, {0, 1.5f, 0}, {2, 3, 2});
    Spawn(rt, "prefabs/Player.json", {0, 4.01f, 0});
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(i) * 0.6283f;
        Spawn(rt, "prefabs/enemies/Chaser.json", {std::cos(angle) * 4.5f, 0.71f, std::sin(angle) * 4.5f});
    }
    for (int i = 0; i < 10; ++i) {
        const float x = -60.0f + 12.0f * static_cast<float>(i);
        engine::SceneObject* walker = Spawn(rt, "prefabs/enemies/Walker.json", {x, 0.61f, 40});
        auto* route = walker->GetComponent<WaypointManager>();
        route->waypoints = {&Point(rt, {x, 0.6f, 36}), &Point(rt, {x, 0.6f, 44})};
    }
    for (int i = 0; i < 50; ++i) {
        const float x = -75.0f + 3.1f * static_cast<float>(i);
        const float z = -40.0f - static_cast<float>(i % 5) * 8;
        engine::SceneObject* platform = Spawn(rt, "prefabs/platforms/MovingPlatform.json", {x, 2, z});
        auto* route = platform->GetComponent<WaypointManager>();
        route->waitTime = 0.25f;
        route->waypoints = {&Point(rt, {x, 2, z}), &Point(rt, {x, 2 + static_cast<float>(i % 3), z - 6})};
    }
}

void BM_EnemiesAndPlatforms(benchmark::State& state) {
    RegisterGameClasses();
    engine::Runtime rt;
    BuildCourse(rt);
    // Past the starts, the first sightings and the first turns of every route.
    for (int i = 0; i < 240; ++i) rt.Frame(1 / 60.0);
    std::vector<Enemy*> enemies;
    rt.FindObjectsOfType(enemies);
    int chasing = 0;
    for (Enemy* e : enemies) chasing += e->player() ? 1 : 0;

    const uint64_t before = g_allocations.load();
    for (auto _ : state) rt.Frame(1 / 60.0);
    const uint64_t allocs = g_allocations.load() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["enemies_chasing"] = chasing;
    state.SetLabel("20 enemies, 50 moving platforms");
}
BENCHMARK(BM_EnemiesAndPlatforms)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
