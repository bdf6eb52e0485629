/*
 * Replaces the program's global operator new and delete with malloc and free, and counts calls to
 * new while at least one AllocationCounter is alive. A counter notes the running total when it is
 * built and reports the growth since then, so counters can be nested. Releases are not counted.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every replaceable non-aligned form is replaced, so that allocation and release always pair up
// through malloc and free (also under the address sanitizer).
namespace {
std::size_t g_allocations = 0;
int g_counting = 0;

void* Allocate(std::size_t size) {
    if (g_counting > 0) ++g_allocations;
    // malloc(0) may return null, which would look like a failure, so an empty request asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Reports failure by returning null, so it cannot go through Allocate(), which throws.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting > 0) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting > 0) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace test_support {

AllocationCounter::AllocationCounter() : m_start(g_allocations) { ++g_counting; }
AllocationCounter::~AllocationCounter() { --g_counting; }
std::size_t AllocationCounter::count() const { return g_allocations - m_start; }

}  // namespace test_support
