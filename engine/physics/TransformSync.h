#pragma once
// The physics world's transform sync: colliders and bodies follow their Transforms. Moved ones are placed
// anew in Bullet before every step and every query; edited shape fields rebuild a collider at the step
// (and at once for a collider enabled since the last step). Nothing moved since the last sync: one
// comparison says so.

#include <cstdint>
#include <span>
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
    // A collider joins the world at index `i` of its list (the end); Untrack mirrors the list's swap-remove.
    void Track(Collider& c);
    void Untrack(Collider& c, size_t i);
    // The collider was (re)built where its Transform is now.
    void Placed(Collider& c);

    void Sync(bool fields, std::span<Collider* const> colliders, std::span<Rigidbody* const> bodies,
              BulletBinding& bullet, ContactPairs& contacts);
    // After a character controller's move, which changed nothing but its own subtree since the last sync.
    void ResyncMoved(std::span<Collider* const> colliders, std::span<Rigidbody* const> bodies, BulletBinding& bullet,
                     ContactPairs& contacts);

private:
    void Follow(Collider& c, uint64_t version, BulletBinding& bullet, ContactPairs& contacts);

    struct Tracked {
        const Transform* transform;
        uint64_t version;  // its world version when the collider was last placed
    };
    std::vector<Tracked> m_tracked;   // index-aligned with the world's colliders, packed for the walk
    std::vector<Collider*> m_fresh;   // enabled since the last step: their fields are checked at every sync
    uint64_t m_seenChanges = 0;       // Transform::changeCount() at the last sync
};

}  // namespace engine::detail
