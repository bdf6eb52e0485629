// Physics on one world of about 500 static boxes: our character controller's Move against Bullet's own
// btKinematicCharacterController doing the same moves on the same walk, kept on the ground whatever the
// run time (the ratio is printed at the end; a walker that left the field fails its benchmark), and ray, sphere
// and capsule casts and overlaps, in microseconds per call with heap allocations per call. Allocations are
// counted through the global allocator and through Bullet's own (which bypasses it).

#include "game/GameClasses.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include "AllocationCounter.h"
#include "BulletAllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {
using bench::g_allocations;
}  // namespace


namespace {

using namespace engine;

constexpr float k_dt = 1.0f / 60.0f;
constexpr float k_gravity = 20;
constexpr float k_speed = 6;

struct BoxPlacement {
    Vector3 position, size;
};

// A 100 x 100 ground with a 22 x 22 grid of boxes: low steps, crates, walls and ledges, placed by a fixed
// generator so every run sees the same world.
std::vector<BoxPlacement> Layout() {
    std::vector<BoxPlacement> boxes{{{0, -0.5f, 0}, {100, 1, 100}}};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 22; ++i)
        for (int j = 0; j < 22; ++j) {
            const float kind = next();
            const float w = 0.5f + 2 * next(), d = 0.5f + 2 * next();
            const float h = kind < 0.3f ? 0.1f + 0.18f * next() : (kind < 0.7f ? 0.5f + next() : 1.5f + 2 * next());
            const float x = -44 + 4.0f * static_cast<float>(i) + next(), z = -44 + 4.0f * static_cast<float>(j) + next();
            boxes.push_back({{x, h / 2, z}, {w, h, d}});
        }
    return boxes;
}

// The walk both controllers follow: a wandering direction at running speed. Every lap both start again
// where they began, so however long the benchmark runs they walk the same stretch over the boxes and
// never leave the ground (where a fall would make the moves cheap and the ratio meaningless).
constexpr int k_lap = 1200;
const Vector3 k_start{2, 0.1f, 2};
Vector3 Heading(int frame) {
    const float t = static_cast<float>(frame) * k_dt;
    return Vector3{std::cos(t * 0.7f) + 0.3f * std::sin(t * 2.3f), 0, std::sin(t * 0.9f)}.normalized() * k_speed;
}

// The ground is 1 thick with its top at 0, and ends 50 from the middle. (Bullet's controller stands a
// little sunk into it.)
bool OnTheField(Vector3 feet) { return feet.y > -1 && std::abs(feet.x) < 50 && std::abs(feet.z) < 50; }

// ---- our world ----

struct OurWorld {
    Runtime rt;
    CharacterController* controller = nullptr;
    OurWorld() {
        for (const BoxPlacement& b : Layout()) {
            auto& o = rt.CreateObject("Box");
            o.transform().SetPosition(b.position);
            o.AddComponent<BoxCollider>().size = b.size;
        }
        auto& player = rt.CreateObject("Player");
        player.transform().SetPosition(k_start);
        controller = &player.AddComponent<CharacterController>();
        controller->center = {0, 1, 0};
        for (int i = 0; i < 5; ++i) rt.Frame(k_dt);  // past the first physics steps, as a running game is
    }
};

// One engine runtime at a time owns the physics world: the scale fields below drop this one first.
std::unique_ptr<OurWorld> g_ours;
OurWorld& Ours() {
    if (!g_ours) g_ours = std::make_unique<OurWorld>();
    return *g_ours;
}

// ---- Bullet's own controller in a Bullet world with the same boxes ----

struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btGhostPairCallback ghostPairs;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCapsuleShape capsule{0.5f, 1.0f};
    btPairCachingGhostObject ghost;
    std::unique_ptr<btKinematicCharacterController> controller;

    BulletWorld() {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        for (const BoxPlacement& b : Layout()) {
            auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
            shape->setMargin(0.01f);  // as our boxes
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.position.x, b.position.y, b.position.z)));
            world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(o));
        }
        ghost.setCollisionShape(&capsule);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), Start()));
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        controller = std::make_unique<btKinematicCharacterController>(&ghost, &capsule, 0.3f, btVector3(0, 1, 0));
        controller->setGravity(btVector3(0, -k_gravity, 0));
        controller->setMaxSlope(btRadians(45));
        world.performDiscreteCollisionDetection();
    }
    static btVector3 Start() { return btVector3(k_start.x, k_start.y + 1, k_start.z); }  // the capsule's middle
    Vector3 Feet() const {
        const btVector3 p = ghost.getWorldTransform().getOrigin();
        return {p.x(), p.y() - 1, p.z()};
    }
    ~BulletWorld() {
        world.removeCollisionObject(&ghost);
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    // One move as a game loop gives it: the broad phase brings the ghost's pairs up to date, then the
    // controller recovers from penetration and steps.
    void Move(Vector3 walk) {
        world.getBroadphase()->calculateOverlappingPairs(world.getDispatcher());
        controller->setWalkDirection(btVector3(walk.x, walk.y, walk.z));
        controller->updateAction(&world, k_dt);
    }
};

BulletWorld& Theirs() {
    static BulletWorld w;
    return w;
}

double g_ourMoveNs = 0, g_bulletMoveNs = 0;

template <class F>
void Timed(benchmark::State& state, double& nsPerIteration, F&& body) {
    const uint64_t allocationsBefore = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double n = static_cast<double>(state.iterations());
    nsPerIteration = ns / n;
    state.counters["allocs_per_call"] = static_cast<double>(g_allocations.load() - allocationsBefore) / n;
}

void BM_MoveOurController(benchmark::State& state) {
    OurWorld& w = Ours();
    int frame = 0;
    float fall = 0;
    bool left = false;
    Timed(state, g_ourMoveNs, [&] {
        if (frame == k_lap) {
            frame = 0;
            fall = 0;
            w.controller->transform().SetPosition(k_start);
        }
        fall = w.controller->isGrounded() ? 1.0f : fall + k_gravity * k_dt;
        benchmark::DoNotOptimize(w.controller->Move((Heading(frame++) - Vector3::up() * fall) * k_dt));
        left |= !OnTheField(w.controller->transform().position());
    });
    if (left) {
        state.SkipWithError("the walker left the ground: the moves timed are not the walk's");
        g_ourMoveNs = 0;
    }
}
BENCHMARK(BM_MoveOurController)->Unit(benchmark::kMicrosecond);

void BM_MoveBulletKinematicController(benchmark::State& state) {
    BulletWorld& w = Theirs();
    int frame = 0;
    bool left = false;
    Timed(state, g_bulletMoveNs, [&] {
        if (frame == k_lap) {
            frame = 0;
            w.controller->warp(BulletWorld::Start());
        }
        w.Move(Heading(frame++) * k_dt);
        left |= !OnTheField(w.Feet());
    });
    if (left) {
        state.SkipWithError("Bullet's walker left the ground: the moves timed are not the walk's");
        g_bulletMoveNs = 0;
    }
}
BENCHMARK(BM_MoveBulletKinematicController)->Unit(benchmark::kMicrosecond);

// Query origins over the box field, a few units up, and directions mostly downward and sideways.
struct Probe {
    Vector3 origin, direction;
};
const std::vector<Probe>& Probes() {
    static const std::vector<Probe> probes = [] {
        std::vector<Probe> v;
        uint32_t seed = 777;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 1024; ++i)
            v.push_back({{-44 + 88 * next(), 0.5f + 4 * next(), -44 + 88 * next()},
                         Vector3{next() - 0.5f, -next(), next() - 0.5f}.normalized()});
        return v;
    }();
    return probes;
}

double g_unused = 0;

template <class F>
void Queries(benchmark::State& state, F&& query) {
    Ours();
    const auto& probes = Probes();
    size_t i = 0, hits = 0;
    Timed(state, g_unused, [&] {
        hits += query(probes[i]) ? 1 : 0;
        i = (i + 1) & 1023;
    });
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The argument is the cast's length: 2 is a ground probe's, 20 crosses much of the field.
void BM_Raycast(benchmark::State& state) {
    RaycastHit hit;
    const float length = static_cast<float>(state.range(0));
    Queries(state, [&](const Probe& p) { return Physics::Raycast(p.origin, p.direction, hit, length); });
}
BENCHMARK(BM_Raycast)->Arg(2)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_SphereCast(benchmark::State& state) {
    RaycastHit hit;
    const float length = static_cast<float>(state.range(0));
    Queries(state, [&](const Probe& p) { return Physics::SphereCast(p.origin, 0.4f, p.direction, hit, length); });
}
BENCHMARK(BM_SphereCast)->Arg(2)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_CapsuleCast(benchmark::State& state) {
    RaycastHit hit;
    const float length = static_cast<float>(state.range(0));
    Queries(state, [&](const Probe& p) {
        return Physics::CapsuleCast(p.origin, p.origin + Vector3{0, 1, 0}, 0.5f, p.direction, hit, length);
    });
}
BENCHMARK(BM_CapsuleCast)->Arg(2)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_OverlapCapsule(benchmark::State& state) {
    Collider* found[16];
    Queries(state, [&](const Probe& p) {
        return Physics::OverlapCapsuleNonAlloc(p.origin - Vector3{0, 0.6f, 0}, p.origin + Vector3{0, 0.6f, 0}, 0.5f,
                                               found, 16) > 0;
    });
}
BENCHMARK(BM_OverlapCapsule)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    Collider* found[16];
    Queries(state, [&](const Probe& p) { return Physics::OverlapSphereNonAlloc(p.origin, 1.0f, found, 16) > 0; });
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

// What every query pays first: the check that nothing of the 500 colliders moved.
void BM_SyncUnmoved(benchmark::State& state) {
    OurWorld& w = Ours();
    Timed(state, g_unused, [&] { PhysicsWorld::Get().SyncTransforms(); });
    (void)w;
}
BENCHMARK(BM_SyncUnmoved)->Unit(benchmark::kMicrosecond);

// A physics step with the controller, 20 bodies tumbling over the boxes, and a trigger; steady state.
void BM_FixedStep(benchmark::State& state) {
    OurWorld& w = Ours();
    for (int i = 0; i < 20; ++i) {
        auto& o = w.rt.CreateObject("Ball");
        o.transform().SetPosition({-10 + static_cast<float>(i), 6, 1});
        o.AddComponent<SphereCollider>().radius = 0.3f;
        o.AddComponent<Rigidbody>();
    }
    auto& zone = w.rt.CreateObject("Zone");
    zone.transform().SetPosition({2, 1, 2});
    auto& trigger = zone.AddComponent<BoxCollider>();
    trigger.size = {4, 2, 4};
    trigger.isTrigger = true;
    for (int i = 0; i < 50; ++i) PhysicsWorld::Get().FixedStep(0.02f);
    Timed(state, g_unused, [&] { PhysicsWorld::Get().FixedStep(0.02f); });
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// ---- scale: one frame (one physics step) over a 200 x 200 field ----

// A static collider turned a little every frame, as level dressing that spins.
struct Spin : Component {
    void Update() override { transform().Rotate({0, 90 * Time::deltaTime(), 0}); }
};

struct Field {
    Runtime rt;
    explicit Field(int boxes, int spinners) {
        auto& ground = rt.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {200, 1, 200};
        // Boxes rest on the near half, spinners stand on the far half: the two never touch.
        for (int i = 0; i < boxes; ++i) {
            auto& o = rt.CreateObject("Crate");
            o.transform().SetPosition({-95 + static_cast<float>(i % 45) * 4.2f, 0.5f, -95 + static_cast<float>(i / 45) * 2.1f});
            o.AddComponent<BoxCollider>().size = {1, 1, 1};
            o.AddComponent<Rigidbody>();
        }
        for (int i = 0; i < spinners; ++i) {
            auto& o = rt.CreateObject("Spinner");
            o.transform().SetPosition({-95 + static_cast<float>(i % 45) * 4.2f, 1.5f, 5 + static_cast<float>(i / 45) * 2.1f});
            o.AddComponent<BoxCollider>().size = {1.5f, 0.2f, 0.2f};
            o.AddComponent<Spin>();
        }
        // Past the boxes' settling and their two seconds to fall asleep.
        for (int i = 0; i < 200; ++i) rt.Frame(0.02f);
    }
};

double g_sleepingNs = 0, g_spinnersNs = 0, g_bothNs = 0;

// This thread's processor time: the three are compared with each other, on a machine that may be busy.
double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// A fixed count of frames each: building and settling the field costs more than the frames measured.
void Scale(benchmark::State& state, int boxes, int spinners, double& nsPerFrame) {
    g_ours.reset();
    Field f(boxes, spinners);
    const uint64_t allocationsBefore = g_allocations.load();
    const double start = ThreadCpuNs();
    for (auto _ : state) f.rt.Frame(0.02f);
    nsPerFrame = (ThreadCpuNs() - start) / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["pairs"] = static_cast<double>(PhysicsWorld::Get().pairCount());
    std::vector<Rigidbody*> bodies;
    f.rt.FindObjectsOfType(bodies);
    state.counters["asleep"] =
        static_cast<double>(std::count_if(bodies.begin(), bodies.end(), [](Rigidbody* b) { return b->IsSleeping(); }));
}

// 2000 boxes asleep on the ground: what their 2000 resting pairs cost a frame.
void BM_SleepingBoxes(benchmark::State& state) { Scale(state, 2000, 0, g_sleepingNs); }
BENCHMARK(BM_SleepingBoxes)->Unit(benchmark::kMicrosecond)->Iterations(1000);
// 2000 static colliders turning every frame.
void BM_Spinners(benchmark::State& state) { Scale(state, 0, 2000, g_spinnersNs); }
BENCHMARK(BM_Spinners)->Unit(benchmark::kMicrosecond)->Iterations(600);
// Both: should cost about the sum of the two above.
void BM_SpinnersAndSleepingBoxes(benchmark::State& state) { Scale(state, 2000, 2000, g_bothNs); }
BENCHMARK(BM_SpinnersAndSleepingBoxes)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
    RegisterGameClasses();
    // Before Bullet allocates anything: its allocations are counted too.
    bench::CountBulletAllocations(g_allocations);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (g_ourMoveNs > 0 && g_bulletMoveNs > 0)
        std::printf("controller move: ours %.2f us, btKinematicCharacterController %.2f us, ratio ours/Bullet %.2f\n",
                    g_ourMoveNs / 1000, g_bulletMoveNs / 1000, g_ourMoveNs / g_bulletMoveNs);
    if (g_sleepingNs > 0 && g_spinnersNs > 0 && g_bothNs > 0)
        std::printf("scale (CPU): 2000 sleeping boxes %.1f us a frame, 2000 spinners %.1f us, both %.1f us (%+.0f%% against the sum)\n",
                    g_sleepingNs / 1000, g_spinnersNs / 1000, g_bothNs / 1000,
                    100 * (g_bothNs / (g_sleepingNs + g_spinnersNs) - 1));
    benchmark::Shutdown();
    return 0;
}
