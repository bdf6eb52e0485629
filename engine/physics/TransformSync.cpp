#include "engine/physics/TransformSync.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <bit>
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

size_t TransformSync::CellOf(const Transform* t) const {
    const size_t mask = m_cells.size() - 1;
    // Fibonacci hashing of the address, its top bits: transforms made one after another lie a fixed stride
    // apart, which plain masking (or the product's middle bits) would pile up.
    size_t i = static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t)) * 0x9E3779B97F4A7C15ull) >> m_shift);
    while (m_cells[i].transform && m_cells[i].transform != t) i = (i + 1) & mask;
    return i;
}

TransformSync::Followers* TransformSync::Find(const Transform* t) {
    if (m_cells.empty()) return nullptr;
    const Cell& cell = m_cells[CellOf(t)];
    return cell.transform ? &m_entries[cell.entry] : nullptr;
}

void TransformSync::Grow() {
    std::vector<Cell> old = std::move(m_cells);
    m_cells.assign(old.empty() ? 64 : 2 * old.size(), Cell{});
    m_shift = 64 - std::countr_zero(m_cells.size());
    for (const Cell& cell : old)
        if (cell.transform) m_cells[CellOf(cell.transform)] = cell;
}

void TransformSync::Erase(size_t cell) {
    // The cells after the emptied one, up to the next empty cell, are put in again: one that had probed
    // past it may belong there now, and every search must still end at an empty cell.
    const size_t mask = m_cells.size() - 1;
    m_cells[cell] = Cell{};
    for (size_t i = (cell + 1) & mask; m_cells[i].transform; i = (i + 1) & mask) {
        const Cell moving = m_cells[i];
        m_cells[i] = Cell{};
        m_cells[CellOf(moving.transform)] = moving;
    }
    --m_used;
}

TransformSync::Followers& TransformSync::FollowersOf(const Transform& t) {
    if (Followers* f = Find(&t)) return *f;
    if (2 * (m_used + 1) > m_cells.size()) Grow();
    uint32_t entry;
    if (m_free.empty()) {
        entry = static_cast<uint32_t>(m_entries.size());
        // An entry goes free and comes back for another transform, maybe one with a body where it had a
        // collider: room in both lists keeps that from allocating in play.
        Followers& made = m_entries.emplace_back();
        made.colliders.reserve(k_followersRoom);
        made.bodies.reserve(k_followersRoom);
        // Room for every entry to be free at once, made while entries are new (mostly at a load).
        if (m_free.capacity() < m_entries.size()) m_free.reserve(m_entries.capacity());
    } else {
        entry = m_free.back();
        m_free.pop_back();
    }
    m_cells[CellOf(&t)] = {&t, entry};
    ++m_used;
    return m_entries[entry];
}

template <class T>
void TransformSync::Unfollow(Transform& t, T& follower) {
    t.Unwatch();
    if (m_cells.empty()) return;
    const size_t cell = CellOf(&t);
    if (!m_cells[cell].transform) return;
    const uint32_t entry = m_cells[cell].entry;
    Followers& f = m_entries[entry];
    if constexpr (std::is_same_v<T, Collider>) std::erase(f.colliders, &follower);
    else std::erase(f.bodies, &follower);
    if (!f.colliders.empty() || !f.bodies.empty()) return;
    m_free.push_back(entry);
    Erase(cell);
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
        const Followers* f = Find(t);
        if (!f) continue;
        for (Rigidbody* b : f->bodies)
            if (v != b->binding().syncedVersion) m_movedBodies.emplace_back(b->binding().worldIndex, b);
        for (Collider* c : f->colliders) {
            const int i = c->binding().worldIndex;
            if (v != m_versions[static_cast<size_t>(i)]) m_movedColliders.emplace_back(i, c);
        }
    }
    // In the order of the world's lists, as a walk through them would meet them: Bullet's broad phase
    // sees the same updates in the same order, so runs repeat.
    // Moves are mostly noted in that order already (objects updated in the order they were made).
    auto byIndex = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(m_movedBodies.begin(), m_movedBodies.end(), byIndex))
        std::sort(m_movedBodies.begin(), m_movedBodies.end(), byIndex);
    if (!std::is_sorted(m_movedColliders.begin(), m_movedColliders.end(), byIndex))
        std::sort(m_movedColliders.begin(), m_movedColliders.end(), byIndex);
    for (const auto& moved : m_movedBodies) bullet.TeleportBody(*moved.second, moved.second->transform().worldVersion());
    for (const auto& moved : m_movedColliders) {
        Collider& c = *moved.second;
        if (c.inWorld()) Follow(c, c.transform().worldVersion(), bullet, contacts);
    }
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
