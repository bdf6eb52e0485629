#include "engine/physics/TransformSync.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <type_traits>

namespace engine::detail {

// Room for a busy frame's moves, so that syncing does not allocate.
TransformSync::TransformSync() {
    m_moved.reserve(1024);
    m_movedColliders.reserve(1024);
    m_movedBodies.reserve(256);
}

void TransformSync::Track(Collider& c) {
    m_versions.push_back(0);
    m_fresh.push_back(&c);
    FollowersOf(c.transform()).colliders.push_back(&c);
    c.transform().Watch();
}

TransformSync::Followers& TransformSync::FollowersOf(const Transform& t) {
    if (auto it = m_followers.find(&t); it != m_followers.end()) return it->second;
    if (m_spare.empty()) {
        // Room for every entry to be spare at once, made while entries are new (mostly at a load).
        const size_t entries = m_followers.size() + 1;
        if (m_spare.capacity() < entries) m_spare.reserve(2 * entries);
        // An entry goes spare and comes back for another transform, maybe one with a body where it had
        // a collider: room in both lists keeps that from allocating in play.
        Followers& made = m_followers[&t];
        made.colliders.reserve(k_followersRoom);
        made.bodies.reserve(k_followersRoom);
        return made;
    }
    auto node = std::move(m_spare.back());
    m_spare.pop_back();
    node.key() = &t;
    return m_followers.insert(std::move(node)).position->second;
}

template <class T>
void TransformSync::Unfollow(Transform& t, T& follower) {
    t.Unwatch();
    auto it = m_followers.find(&t);
    if (it == m_followers.end()) return;
    if constexpr (std::is_same_v<T, Collider>) std::erase(it->second.colliders, &follower);
    else std::erase(it->second.bodies, &follower);
    if (it->second.colliders.empty() && it->second.bodies.empty()) m_spare.push_back(m_followers.extract(it));
}

void TransformSync::Untrack(Collider& c, size_t i) {
    m_versions[i] = m_versions.back();
    m_versions.pop_back();
    std::erase(m_fresh, &c);
    Unfollow(c.transform(), c);
}

void TransformSync::Track(Rigidbody& b) {
    FollowersOf(b.transform()).bodies.push_back(&b);
    b.transform().Watch();
}

void TransformSync::Untrack(Rigidbody& b) { Unfollow(b.transform(), b); }

void TransformSync::Placed(Collider& c) {
    m_versions[static_cast<size_t>(c.binding().worldIndex)] = c.transform().worldVersion();
}

void TransformSync::Follow(Collider& c, uint64_t version, BulletBinding& bullet, ContactPairs& contacts) {
    if (BulletBinding::ScaleChanged(c) || (!BulletBinding::SurelyUnchanged(c) && BulletBinding::FieldsChanged(c))) {
        bullet.Rebind(c);
        return;
    }
    m_versions[static_cast<size_t>(c.binding().worldIndex)] = version;
    if (bullet.Place(c)) contacts.WakePartnersOf(c);
}

void TransformSync::FollowMoved(BulletBinding& bullet, ContactPairs& contacts) {
    Transform::TakeMoved(m_moved);
    if (m_moved.empty()) return;
    m_movedColliders.clear();
    m_movedBodies.clear();
    for (Transform* t : m_moved) {
        // Read even when nobody follows it any more: that settles its pose, so its next move is noted.
        const uint64_t v = t->worldVersion();
        auto it = m_followers.find(t);
        if (it == m_followers.end()) continue;
        for (Rigidbody* b : it->second.bodies)
            if (v != b->binding().syncedVersion) m_movedBodies.push_back(b);
        for (Collider* c : it->second.colliders)
            if (v != m_versions[static_cast<size_t>(c->binding().worldIndex)]) m_movedColliders.push_back(c);
    }
    // In the order of the world's lists, as a walk through them would meet them: Bullet's broad phase
    // sees the same updates in the same order, so runs repeat.
    std::sort(m_movedBodies.begin(), m_movedBodies.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->binding().worldIndex < b->binding().worldIndex; });
    std::sort(m_movedColliders.begin(), m_movedColliders.end(),
              [](const Collider* a, const Collider* b) { return a->binding().worldIndex < b->binding().worldIndex; });
    for (Rigidbody* b : m_movedBodies) bullet.TeleportBody(*b, b->transform().worldVersion());
    for (Collider* c : m_movedColliders)
        if (c->inWorld()) Follow(*c, c->transform().worldVersion(), bullet, contacts);
}

void TransformSync::Sync(bool fields, std::span<Collider* const> colliders, BulletBinding& bullet,
                         ContactPairs& contacts) {
    FollowMoved(bullet, contacts);
    if (fields)
        for (size_t i = 0; i < colliders.size(); ++i) {
            if (i + k_prefetchAhead < colliders.size()) PrefetchFields(*colliders[i + k_prefetchAhead]);
            Collider& c = *colliders[i];
            if (BulletBinding::SurelyUnchanged(c)) continue;
            if (BulletBinding::FieldsChanged(c)) bullet.Rebind(c);
            else BulletBinding::Remember(c);
        }
    for (Collider* c : m_fresh)
        if (BulletBinding::FieldsChanged(*c)) bullet.Rebind(*c);
    if (fields) m_fresh.clear();
}

}  // namespace engine::detail
