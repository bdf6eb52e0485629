#include "engine/physics/TransformSync.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::detail {

void TransformSync::Track(Collider& c) {
    m_tracked.push_back({&c.transform(), 0});
    m_fresh.push_back(&c);
}

void TransformSync::Untrack(Collider& c, size_t i) {
    m_tracked[i] = m_tracked.back();
    m_tracked.pop_back();
    std::erase(m_fresh, &c);
}

void TransformSync::Placed(Collider& c) {
    m_tracked[static_cast<size_t>(c.binding().worldIndex)].version = c.transform().worldVersion();
}

void TransformSync::Follow(Collider& c, uint64_t version, BulletBinding& bullet, ContactPairs& contacts) {
    if (BulletBinding::ScaleChanged(c) || BulletBinding::FieldsChanged(c)) {
        bullet.Rebind(c);
        return;
    }
    m_tracked[static_cast<size_t>(c.binding().worldIndex)].version = version;
    if (bullet.Place(c)) contacts.WakePartnersOf(c);
}

void TransformSync::Sync(bool fields, std::span<Collider* const> colliders, std::span<Rigidbody* const> bodies,
                         BulletBinding& bullet, ContactPairs& contacts) {
    const uint64_t changes = Transform::changeCount();
    if (changes != m_seenChanges || fields) {
        for (Rigidbody* b : bodies) {
            const uint64_t v = b->transform().worldVersion();
            if (v != b->binding().syncedVersion) bullet.TeleportBody(*b, v);
        }
        for (size_t i = 0; i < colliders.size(); ++i) {
            const uint64_t v = m_tracked[i].transform->worldVersion();
            if (v != m_tracked[i].version) Follow(*colliders[i], v, bullet, contacts);
            else if (fields && BulletBinding::FieldsChanged(*colliders[i])) bullet.Rebind(*colliders[i]);
        }
        m_seenChanges = changes;
    }
    for (Collider* c : m_fresh)
        if (BulletBinding::FieldsChanged(*c)) bullet.Rebind(*c);
    if (fields) m_fresh.clear();
}

void TransformSync::ResyncMoved(std::span<Collider* const> colliders, std::span<Rigidbody* const> bodies,
                                BulletBinding& bullet, ContactPairs& contacts) {
    // Only the moved subtree changed since the last sync: what changed version is in it. A walk of the
    // packed versions costs less than looking through the subtree's components for colliders.
    for (Rigidbody* b : bodies) {
        const uint64_t v = b->transform().worldVersion();
        if (v != b->binding().syncedVersion) bullet.TeleportBody(*b, v);
    }
    for (size_t i = 0; i < colliders.size(); ++i) {
        const uint64_t v = m_tracked[i].transform->worldVersion();
        if (v != m_tracked[i].version) Follow(*colliders[i], v, bullet, contacts);
    }
    m_seenChanges = Transform::changeCount();
}

}  // namespace engine::detail
