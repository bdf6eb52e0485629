// The frame itself: 10,000 components updating in one scene. Reports nanoseconds per component per
// frame and heap allocations per steady-state frame (counted by replacing the global allocator).

#include "game/GameClasses.h"
#include "engine/core/Runtime.h"
#include "engine/core/SequenceRunner.h"
#include "engine/math/Vector3.h"

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

using bench::g_allocations;


namespace {

// Typical per-frame work of a small game component: read and write its transform.
struct Mover : engine::Component {
    float speed = 1;
    void Update() override {
        auto p = transform().localPosition();
        p.x += speed * engine::Time::deltaTime();
        transform().SetLocalPosition(p);
    }
};

struct Ticker : engine::Component {
    uint64_t n = 0;
    void Update() override { ++n; }
    void LateUpdate() override { ++n; }
};

void BM_Frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Runtime rt;
    for (int i = 0; i < count; ++i) {
        auto& o = rt.CreateObject("o");
        if (i % 2) o.AddComponent<Mover>().speed = static_cast<float>(i % 7);
        else o.AddComponent<Ticker>();
    }
    for (int i = 0; i < 10; ++i) rt.Frame(1 / 60.f);  // past starts and list merges

    const uint64_t before = g_allocations.load();
    for (auto _ : state) rt.Frame(1 / 60.f);
    const uint64_t allocs = g_allocations.load() - before;
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Frames with a running timed sequence per 100 components: waits must not allocate either.
void BM_FrameWithSequences(benchmark::State& state) {
    engine::Runtime rt;
    struct Pulse : engine::Component {
        engine::Sequence Loop() {
            for (;;) co_await engine::WaitForSeconds{0.1f};
        }
        void Start() override { StartSequence(Loop()); }
    };
    for (int i = 0; i < 10000; ++i) {
        auto& o = rt.CreateObject("o");
        o.AddComponent<Ticker>();
        if (i % 100 == 0) o.AddComponent<Pulse>();
    }
    for (int i = 0; i < 10; ++i) rt.Frame(1 / 60.f);
    const uint64_t before = g_allocations.load();
    for (auto _ : state) rt.Frame(1 / 60.f);
    state.counters["allocs_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithSequences)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RegisterGameClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
