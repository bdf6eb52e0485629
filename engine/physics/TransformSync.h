#pragma once
// The physics world's transform sync: colliders and bodies follow their Transforms. Moved ones are placed
// anew in Bullet before every step and every query; edited shape fields rebuild a collider at the step
// (and at once for a collider enabled since the last step). The Transforms of colliders and bodies are
// watched: a sync visits the ones that moved since the last, and nothing else.

#include <cstdint>
#include <span>
#include <unordered_map>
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
    // A transform's entry, from the spare entries when there are any.
    Followers& FollowersOf(const Transform& t);

    std::unordered_map<const Transform*, Followers> m_followers;
    // Entries of transforms no longer followed, kept with their lists' room: a collider switched off and
    // on again (a coin taken and put back) follows its transform without allocating.
    std::vector<std::unordered_map<const Transform*, Followers>::node_type> m_spare;
    std::vector<uint64_t> m_versions;  // index-aligned with the world's colliders: world version last placed
    std::vector<Collider*> m_fresh;    // enabled since the last step: their fields are checked at every sync
    std::vector<Transform*> m_moved;   // scratch
    std::vector<Collider*> m_movedColliders;
    std::vector<Rigidbody*> m_movedBodies;
};

}  // namespace engine::detail
