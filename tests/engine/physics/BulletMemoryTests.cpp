/*
 * Checks which blocks BulletMemory keeps for reuse and which it fetches anew, by counting requests
 * to the heap. The fixture puts a counting allocator behind it before each test, so a change in
 * g_taken shows that a call went past the lists.
 */
#include "engine/physics/BulletMemory.h"

#include <gtest/gtest.h>

// Bullet's blocks go through these two calls (BulletMemory installs them); the tests call them alike.

#include <cstdint>
#include <cstdlib>

namespace {

int g_taken = 0;
// Paired with std::free, which may release what posix_memalign returns. Success is judged by the
// return code, not by the pointer.
void* CountedTake(std::size_t bytes) {
    ++g_taken;
    void* p = nullptr;
    return posix_memalign(&p, 16, bytes) == 0 ? p : nullptr;
}

class BulletBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        engine::BulletMemory::Install();
        g_taken = 0;
        engine::BulletMemory::SetUpstream(CountedTake, std::free);
    }
    void TearDown() override { engine::BulletMemory::SetUpstream(nullptr, nullptr); }
};

bool Aligned(const void* p, std::uintptr_t to) { return reinterpret_cast<std::uintptr_t>(p) % to == 0; }

TEST_F(BulletBlocks, AFreedSmallBlockIsHandedOutAgainWithoutTheHeap) {
    void* first = engine::BulletMemory::Allocate(40, 16);
    ASSERT_TRUE(first);
    EXPECT_TRUE(Aligned(first, 16));
    // Read after the first allocation, so the comparison below covers the second one alone.
    const int taken = g_taken;
    engine::BulletMemory::Free(first);
    void* again = engine::BulletMemory::Allocate(48, 16);  // the same 16-byte class
    EXPECT_EQ(again, first);
    EXPECT_EQ(g_taken, taken) << "no heap block for a size the lists hold";
    void* other = engine::BulletMemory::Allocate(200, 16);  // another class: its own block
    EXPECT_NE(other, first);
    engine::BulletMemory::Free(again);
    engine::BulletMemory::Free(other);
}

TEST_F(BulletBlocks, LargeAndOverAlignedBlocksComeFromTheHeapEachTime) {
    // One pair is too large by a single byte, the other small but aligned more strictly than the
    // 16 the upstream gives.
    for (auto [bytes, alignment] : {std::pair<std::size_t, int>{engine::BulletMemory::k_pooledBytes + 1, 16}, {64, 64}}) {
        const int taken = g_taken;
        void* p = engine::BulletMemory::Allocate(bytes, alignment);
        ASSERT_TRUE(p);
        EXPECT_TRUE(Aligned(p, static_cast<std::uintptr_t>(alignment)));
        EXPECT_EQ(g_taken, taken + 1);
        static_cast<unsigned char*>(p)[bytes - 1] = 1;  // all of it usable
        engine::BulletMemory::Free(p);
        void* q = engine::BulletMemory::Allocate(bytes, alignment);
        // Counted rather than compared by address, since the heap may return the same address
        // twice.
        EXPECT_EQ(g_taken, taken + 2) << "not kept in a list";
        engine::BulletMemory::Free(q);
    }
}

}  // namespace
