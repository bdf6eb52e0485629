#pragma once
// Bullet's heap blocks. Bullet frees and makes small blocks in play where nothing changes for the
// game: a collider that moves after resting leaves one of its broadphase trees for the other (a tree
// keeps one spare node), a collider switched off and on again drops and makes its proxy, object and
// shape. Blocks up to k_pooledBytes go back to free lists of their size class instead of the heap and
// are handed out again, so once a run has had as many of a size at once as it needs, Bullet takes no
// more from the heap. Installed before main (Bullet allocates nothing before that); what the lists
// hold stays with the process.

#include <cstddef>

namespace engine {

class BulletMemory {
public:
    static constexpr std::size_t k_pooledBytes = 1024;

    // Where blocks come from that the free lists do not have, and where the large ones go back: by
    // default malloc and free. Blocks must be aligned to 16 bytes. Set before Bullet allocates
    // anything (benchmarks count the heap blocks Bullet takes this way).
    using Upstream = void* (*)(std::size_t bytes);
    using Release = void (*)(void* block);
    static void SetUpstream(Upstream take, Release give);

    // Makes sure the free lists are in front of Bullet (done before main; idempotent).
    static void Install();

    // What Bullet's btAlignedAlloc and btAlignedFree call.
    static void* Allocate(std::size_t bytes, int alignment);
    static void Free(void* block);
};

}  // namespace engine
