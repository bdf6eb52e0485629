#include "engine/physics/BulletMemory.h"

#include "engine/physics/BulletIncludes.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A block waiting in a free list stays out of bounds for Bullet, as a freed one would be.
#define STRIDE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define STRIDE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define STRIDE_POISON(p, n) ((void)(p), (void)(n))
#define STRIDE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

constexpr std::size_t k_grain = 16;
constexpr std::size_t k_classes = BulletMemory::k_pooledBytes / k_grain;
constexpr std::uint32_t k_large = 0xFFFFFFFFu;

// Sits in the 16 bytes before every block handed to Bullet. The free lists link headers, the starts
// of what the upstream handed out, so a leak checker sees every block held.
struct alignas(16) Header {
    std::uint32_t sizeClass;  // k_large: not pooled
    std::uint32_t unused;
    void* link;               // large: what the upstream handed out; free: the next free header
};
static_assert(sizeof(Header) == k_grain);

constexpr std::size_t RoundUp(std::size_t bytes) { return (bytes + k_grain - 1) / k_grain * k_grain; }

void* DefaultTake(std::size_t bytes) { return std::aligned_alloc(k_grain, RoundUp(bytes)); }
void DefaultGive(void* block) { std::free(block); }

struct Pool {
    std::mutex lock;  // Bullet runs on one thread, but nothing forbids a second world elsewhere
    std::array<Header*, k_classes> free{};
    BulletMemory::Upstream take = DefaultTake;
    BulletMemory::Release give = DefaultGive;
};

Pool& ThePool() {
    // Never destroyed: a Bullet object of static storage may be freed after every other static.
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* const pool = std::construct_at(reinterpret_cast<Pool*>(storage));
    return *pool;
}

}  // namespace

void* BulletMemory::Allocate(std::size_t bytes, int alignment) {
    Pool& pool = ThePool();
    const std::size_t align = alignment > static_cast<int>(k_grain) ? static_cast<std::size_t>(alignment) : k_grain;
    if (align == k_grain && bytes <= BulletMemory::k_pooledBytes) {
        const std::size_t sizeClass = bytes == 0 ? 0 : (bytes - 1) / k_grain;
        std::lock_guard<std::mutex> hold(pool.lock);
        if (Header* header = pool.free[sizeClass]) {
            pool.free[sizeClass] = static_cast<Header*>(header->link);
            STRIDE_UNPOISON(header + 1, (sizeClass + 1) * k_grain);
            return header + 1;
        }
        auto* header = static_cast<Header*>(pool.take(k_grain + (sizeClass + 1) * k_grain));
        if (!header) return nullptr;
        header->sizeClass = static_cast<std::uint32_t>(sizeClass);
        header->link = nullptr;
        return header + 1;
    }
    // Large or over-aligned: from the upstream each time, aligned here.
    void* base;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        base = pool.take(bytes + align + k_grain);
    }
    if (!base) return nullptr;
    const auto at = (reinterpret_cast<std::uintptr_t>(base) + k_grain + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    Header* header = reinterpret_cast<Header*>(at) - 1;
    header->sizeClass = k_large;
    header->link = base;
    return reinterpret_cast<void*>(at);
}

void BulletMemory::Free(void* p) {
    if (!p) return;
    Pool& pool = ThePool();
    Header* header = static_cast<Header*>(p) - 1;
    std::lock_guard<std::mutex> hold(pool.lock);
    if (header->sizeClass == k_large) {
        pool.give(header->link);
        return;
    }
    header->link = pool.free[header->sizeClass];
    pool.free[header->sizeClass] = header;
    STRIDE_POISON(p, (header->sizeClass + 1) * k_grain);
}

namespace {

void* AllocateUnaligned(std::size_t bytes) { return BulletMemory::Allocate(bytes, static_cast<int>(k_grain)); }

bool InstallNow() {
    btAlignedAllocSetCustomAligned(BulletMemory::Allocate, BulletMemory::Free);
    btAlignedAllocSetCustom(AllocateUnaligned, BulletMemory::Free);
    return true;
}

// Before main, so that no block Bullet frees came from another allocator.
const bool g_installed = InstallNow();

}  // namespace

void BulletMemory::SetUpstream(Upstream take, Release give) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.take = take ? take : DefaultTake;
    pool.give = give ? give : DefaultGive;
}

void BulletMemory::Install() {
    // Reading the flag keeps this file, and so its installation before main, in every program.
    (void)g_installed;
}

}  // namespace engine
