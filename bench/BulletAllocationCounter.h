#pragma once
// Counts the heap blocks Bullet takes, which bypass operator new, into a counter of the benchmark's
// choice. Bullet's small blocks come from the engine's free lists (engine/physics/BulletMemory.h):
// what is counted is what those lists take from the heap, as they have nothing to hand out. Install
// before Bullet allocates anything. It shares AllocationCounter.h's tracer (and so brings in its
// replaced allocator).

#include "AllocationCounter.h"

#include "engine/physics/BulletMemory.h"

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
    void* p = nullptr;
    return posix_memalign(&p, 16, n ? n : 1) == 0 ? p : nullptr;
}
inline void BulletFree(void* p) { std::free(p); }

// Bullet's heap blocks go to `counter` (by default g_bulletAllocations).
inline void CountBulletAllocations(std::atomic<uint64_t>& counter = g_bulletAllocations) {
    g_bulletCounter = &counter;
    engine::BulletMemory::SetUpstream(BulletAlloc, BulletFree);
}

}  // namespace bench
