#pragma once
// Counts every heap allocation of a benchmark executable by replacing the global allocator. Include it
// from exactly one source file of each executable (each bench/*.cpp is one).
//
// Finding an allocation: a benchmark arms the tracer around the frames it calls steady
// (bench::TraceAllocations(true)); with STRIDE_ALLOC_TRACE=N in the environment the call stacks of the
// first N allocations made while armed go to stderr, ours and (through BulletAllocationCounter.h)
// Bullet's alike. Function names come out because the benchmarks export their symbols.

// The replaced allocator pairs malloc with free throughout; the compiler cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace bench {

inline std::atomic<uint64_t> g_allocations{0};
inline std::atomic<bool> g_traceArmed{false};
inline std::atomic<int> g_traceLeft{-1};  // -1: the environment not read yet

// Writes the call stack of an allocation made while armed; malloc only underneath, so it counts nothing.
[[gnu::noinline]] inline void TraceAllocation(const char* kind, std::size_t n) {
    static thread_local bool tracing = false;
    if (tracing || g_traceLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
    tracing = true;
    char line[96];
    const int len = std::snprintf(line, sizeof line, "---- %s allocation of %zu bytes in a steady frame\n", kind, n);
    if (len > 0) (void)!::write(2, line, static_cast<std::size_t>(len));
    void* frames[32];
    const int depth = ::backtrace(frames, 32);
    ::backtrace_symbols_fd(frames + 1, depth - 1, 2);
    tracing = false;
}

// Arms or disarms the tracer; reads STRIDE_ALLOC_TRACE at the first arming.
inline void TraceAllocations(bool armed) {
    if (armed && g_traceLeft.load() < 0) {
        const char* env = std::getenv("STRIDE_ALLOC_TRACE");
        g_traceLeft = env ? std::atoi(env) : 0;
        void* warm[1];
        ::backtrace(warm, 1);  // loads the unwinder now, not inside the first traced allocation
    }
    g_traceArmed.store(armed && g_traceLeft.load() > 0, std::memory_order_relaxed);
}

inline void* CountedAlloc(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_traceArmed.load(std::memory_order_relaxed)) [[unlikely]]
        TraceAllocation("our", n);
    return std::malloc(n ? n : 1);
}

}  // namespace bench

void* operator new(std::size_t n) {
    if (void* p = bench::CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
