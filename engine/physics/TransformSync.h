#pragma once
// The physics world's transform sync: colliders and bodies follow their Transforms. Moved ones are placed
// anew in Bullet before every step and every query; edited shape fields rebuild a collider at the step
// (and at once for a collider enabled since the last step). The Transforms of colliders and bodies are
// watched: a sync visits the ones that moved since the last, and nothing else.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::detail {

class BulletBinding;
class ContactPairs;

class TransformSync {
public:
    TransformSync();
    // A collider joins the world at the end of its list; Untrack mirrors the list's swap-remove of `i`.
    void Track(Collider& c);
    void Untrack(Collider& c, size_t i);
    void Track(Rigidbody& b);
    void Untrack(Rigidbody& b);
    // The collider was (re)built where its Transform is now.
    void Placed(Collider& c);

    void Sync(bool fields, std::span<Collider* const> colliders, BulletBinding& bullet, ContactPairs& contacts);

private:
    void Follow(Collider& c, uint64_t version, BulletBinding& bullet, ContactPairs& contacts);
    // Bodies, then colliders, that moved since the last sync, each in its list's order.
    void FollowMoved(BulletBinding& bullet, ContactPairs& contacts);
    template <class T>
    void Unfollow(Transform& t, T& follower);

    struct Followers {
        std::vector<Collider*> colliders;
        std::vector<Rigidbody*> bodies;
    };
    static constexpr size_t k_followersRoom = 2;
    // A transform's entry, from the free entries when there are any.
    Followers& FollowersOf(const Transform& t);
    Followers* Find(const Transform* t);
    // The table's cell for `t`: the one holding it, or the empty one where it would go.
    size_t CellOf(const Transform* t) const;
    void Grow();
    void Erase(size_t cell);

    // Which entry follows a transform: an open table probed in a line (a moved transform costs a hash
    // and, mostly, one cell), cells of {transform, entry}, a power of two of them and never over half full.
    struct Cell {
        const Transform* transform = nullptr;
        uint32_t entry = 0;
    };
    std::vector<Cell> m_cells;
    size_t m_used = 0;
    int m_shift = 64;  // 64 less log2 of the cell count
    std::vector<Followers> m_entries;
    // Entries of transforms no longer followed, kept with their lists' room: a collider switched off and
    // on again (a coin taken and put back) follows its transform without allocating.
    std::vector<uint32_t> m_free;
    std::vector<uint64_t> m_versions;  // index-aligned with the world's colliders: world version last placed
    std::vector<Collider*> m_fresh;    // enabled since the last step: their fields are checked at every sync
    std::vector<Transform*> m_moved;   // scratch
    // What moved, keyed by place in the world's lists so that the sort reads no collider or body.
    std::vector<std::pair<int, Collider*>> m_movedColliders;
    std::vector<std::pair<int, Rigidbody*>> m_movedBodies;
};

}  // namespace engine::detail
