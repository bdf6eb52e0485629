#pragma once
// The physics world's pair table: which trigger and contact pairs touch, read from Bullet's manifolds
// after each step, and the Enter, Stay and Exit callbacks that follow (PhysicsWorld.h gives the rules).
//
// A pair whose two sides slept through the step (sleeping bodies, static colliders) is not read again:
// Bullet neither tested nor solved it, so its record stands as it was. Callbacks go only to objects with a
// component that overrides the one being sent; which objects have one is kept per collider and looked at
// again when components are made, so a table of sleeping pairs costs next to nothing.

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

class btCollisionDispatcher;
class btCollisionObject;

namespace engine::detail {

// One touching pair as found in a step; a's view (normals point from b toward a).
struct PairRecord {
    uint64_t idA = 0, idB = 0;  // instance ids, idA < idB: the order of the pair table
    Collider* a = nullptr;
    Collider* b = nullptr;
    // Their Bullet objects when the record was read: valid while neither collider dropped its pairs.
    const btCollisionObject* objectA = nullptr;
    const btCollisionObject* objectB = nullptr;
    bool trigger = false;
    Collision::Contact contacts[Collision::k_maxContacts];
    int contactCount = 0;
    Vector3 impulse;            // on a
    Vector3 relativeVelocity;   // b's minus a's
    uint32_t listens = 0;       // the hooks both sides' owners take, as of listenEpoch
    uint64_t listenEpoch = 0;   // 0: not looked at

    bool operator<(const PairRecord& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
    bool SameKey(const PairRecord& o) const { return idA == o.idA && idB == o.idB; }
};

enum class PairEvent : uint8_t { Enter, Stay, Exit };

struct PendingEvent {
    PairEvent kind = PairEvent::Enter;
    Ref<Collider> a, b;
    PairRecord record;
};

class ContactPairs {
public:
    size_t count() const { return m_pairs.size(); }

    // After a step: reads the manifolds, compares with the last step and queues the callbacks. After a
    // step of a world asleep there is nothing new to read, and while no pair has anyone to hear its Stay,
    // nothing to walk either.
    void Update(btCollisionDispatcher& dispatcher, bool worldAsleep);
    // Sends what Update queued, in order: exits of colliders that left, exits, enters, stays.
    void Dispatch();

    // Bodies resting on or inside a collider that moved or left must see it at the next step.
    void WakePartnersOf(const Collider& c);
    // The collider leaves the world: its pairs end with Exit at the next step.
    void EndPairsOf(const Collider& c);
    // The collider is being destroyed: its partners hear the end now.
    void DeliverEndsOf(const Collider& c);
    // Bullet dropped the collider's contact state: its pairs are read afresh at the next update.
    void PairsDropped(Collider& c) { c.binding().changedStep = m_droppedStep = m_updates + 1; }

private:
    bool Quiet(const PairRecord& r) const;
    // Keeps the colliders' pairCount as records join (+1) or leave (-1) the table.
    static void Counted(const PairRecord& r, int change);
    // Some collider dropped its pairs before this update: only then are colliders' own marks read.
    bool AnyDropped() const { return m_droppedStep == m_updates; }
    bool Listens(const PairRecord& r, PairEvent kind);
    void Collect(btCollisionDispatcher& dispatcher);
    // Room in every list for this many records, made all at once and with as much again to spare: the
    // lists grow together on the rare step that touches more pairs than ever, not one by one over the
    // steps after it.
    void MakeRoom(size_t records);
    void Queue(PairEvent kind, const PairRecord& r);
    void Deliver(PairEvent kind, const PairRecord& r, bool skipDoomed = false);
    // Indices of m_pairs whose a or b is the collider; the index by b is rebuilt when it is stale.
    template <class F>
    void ForPairsOf(const Collider& c, F&& f);

    std::vector<PairRecord> m_pairs;    // touching at the last update, sorted
    std::vector<PairRecord> m_found;    // scratch: read from the manifolds this update
    std::vector<PairRecord> m_added;    // scratch: pairs that began this update
    std::vector<PairRecord> m_merged;   // scratch: the next table when pairs began or ended
    std::vector<uint8_t> m_gone;        // scratch: index-aligned with m_pairs, ended this update
    std::vector<PairRecord> m_ending;   // pairs of colliders that left the world
    std::vector<PendingEvent> m_exits;  // queued by Update, sent by Dispatch in this order
    std::vector<PendingEvent> m_enters;
    std::vector<PendingEvent> m_stays;
    std::vector<uint32_t> m_byB;        // indices of m_pairs sorted by idB
    static constexpr size_t k_minRoom = 64;
    size_t m_room = 0;                  // what every list above has room for
    bool m_byBStale = true;
    uint32_t m_updates = 0;
    uint32_t m_droppedStep = 0;         // the latest changedStep given to a collider
    // After the last walk: some record may take a Stay (or was read afresh and not looked at yet); the
    // epoch of that walk.
    bool m_mayStay = true;
    uint64_t m_walkEpoch = 0;
    // What the owners of colliders listen for stands until a component is made, the hierarchy changes,
    // a callback clears a hook or a collider drops its pairs: each of those begins a new epoch.
    void NoteListenEpoch();
    uint64_t m_listenEpoch = 1;
    uint64_t m_seenMade = 0, m_seenVersion = 0, m_seenCleared = 0;
};

}  // namespace engine::detail
