#pragma once
// Counts Bullet's own heap allocations, which bypass operator new, into a counter of the benchmark's
// choice. Install before Bullet allocates anything. It shares AllocationCounter.h's tracer (and so
// brings in its replaced allocator).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <LinearMath/btAlignedAllocator.h>
#pragma GCC diagnostic pop

#include "AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace bench {

inline std::atomic<uint64_t> g_bulletAllocations{0};
inline std::atomic<uint64_t>* g_bulletCounter = &g_bulletAllocations;

inline void* BulletAlloc(std::size_t n) {
    g_bulletCounter->fetch_add(1, std::memory_order_relaxed);
    if (g_traceArmed.load(std::memory_order_relaxed)) [[unlikely]]
        TraceAllocation("Bullet's", n);
    return std::malloc(n ? n : 1);
}
inline void* BulletAlignedAlloc(std::size_t n, int alignment) {
    g_bulletCounter->fetch_add(1, std::memory_order_relaxed);
    if (g_traceArmed.load(std::memory_order_relaxed)) [[unlikely]]
        TraceAllocation("Bullet's", n);
    void* p = nullptr;
    return posix_memalign(&p, static_cast<std::size_t>(alignment < 16 ? 16 : alignment), n ? n : 1) == 0 ? p : nullptr;
}
inline void BulletFree(void* p) { std::free(p); }

// Bullet's allocations go to `counter` (by default g_bulletAllocations).
inline void CountBulletAllocations(std::atomic<uint64_t>& counter = g_bulletAllocations) {
    g_bulletCounter = &counter;
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    btAlignedAllocSetCustomAligned(BulletAlignedAlloc, BulletFree);
}

}  // namespace bench
