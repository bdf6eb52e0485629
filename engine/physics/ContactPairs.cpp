#include "engine/physics/ContactPairs.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace engine::detail {

namespace {

Vector3 VelocityOf(const Collider& c) {
    if (const Rigidbody* b = c.binding().body) return b->binding().preStepVelocity;
    if (c.binding().controller) return static_cast<const CharacterController&>(c).velocity();
    return {};
}

void Mirror(PairRecord& r) {
    std::swap(r.a, r.b);
    std::swap(r.objectA, r.objectB);
    std::swap(r.idA, r.idB);
    for (int i = 0; i < r.contactCount; ++i) r.contacts[i].normal = -r.contacts[i].normal;
    r.impulse = -r.impulse;
    r.relativeVelocity = -r.relativeVelocity;
}

uint32_t HookOf(PairEvent kind, bool trigger) {
    switch (kind) {
    case PairEvent::Enter: return trigger ? Component::k_hookTriggerEnter : Component::k_hookCollisionEnter;
    case PairEvent::Stay: return trigger ? Component::k_hookTriggerStay : Component::k_hookCollisionStay;
    case PairEvent::Exit: return trigger ? Component::k_hookTriggerExit : Component::k_hookCollisionExit;
    }
    return 0;
}

// Bumped whenever a callback cleared a hook bit of a component it was sent to.
uint64_t g_hooksCleared = 0;

// The object of the collider's body, when that is another one than its own. Kept until the hierarchy
// changes (a parent, a component, an activation) or the collider joins another body.
SceneObject* BodyObjectOf(Collider& self) {
    ColliderBinding& cb = self.binding();
    const uint64_t version = SceneObject::structureVersion() + 1;  // never 0
    if (cb.bodyObjectVersion == version && cb.bodyObjectFor == cb.body) return cb.bodyObject;
    Rigidbody* body = self.attachedRigidbody();
    if (!body) body = self.sceneObject().GetComponentInParent<Rigidbody>();
    SceneObject* o = body ? &body->sceneObject() : nullptr;
    cb.bodyObject = o == &self.sceneObject() ? nullptr : o;
    cb.bodyObjectFor = cb.body;
    cb.bodyObjectVersion = version;
    return cb.bodyObject;
}

uint32_t HooksOf(const SceneObject& o) {
    uint32_t hooks = 0;
    for (size_t i = 1; i < o.components().size(); ++i) hooks |= o.components()[i]->hooks();
    return hooks & Component::k_hookContacts;
}

// Which callbacks the components of the collider's owners may still take. Kept until a component is made,
// the hierarchy changes, or a callback sent to them clears a bit (bits are only ever cleared, so a mask
// kept too long only costs a callback that finds nobody).
uint32_t ListenersOf(Collider& c) {
    ColliderBinding& cb = c.binding();
    const uint64_t made = Component::createdCount() + 1;  // never 0
    const uint64_t version = SceneObject::structureVersion();
    if (cb.listenStamp == made && cb.listenVersion == version && cb.bodyObjectFor == cb.body) return cb.listenMask;
    uint32_t hooks = HooksOf(c.sceneObject());
    if (SceneObject* body = BodyObjectOf(c)) hooks |= HooksOf(*body);
    cb.listenMask = hooks;
    cb.listenStamp = made;
    cb.listenVersion = version;
    return hooks;
}

// Every active and enabled component of the object that takes the callback; the object may change under
// the callbacks. Objects on their way out (their destruction under way) can be left out. True when a
// component that was called cleared the hook's bit (it does not override the callback).
template <class F>
bool SendTo(SceneObject& o, bool skipDoomed, uint32_t hook, F&& call) {
    if (skipDoomed && o.destroyQueued()) return false;
    const LifeHandle life = o.life();
    bool cleared = false;
    for (size_t i = 1; life.alive() && i < o.components().size(); ++i) {
        if (!o.activeInHierarchy()) return cleared;
        Component* c = o.components()[i].get();
        if ((c->hooks() & hook) && c->isActiveAndEnabled()) {
            const LifeHandle called = c->life();
            call(*c);
            cleared |= called.alive() && !(c->hooks() & hook);
        }
    }
    return cleared;
}

// The collider's object, and the object of its body when that is another one.
template <class F>
void SendToOwners(Collider& self, bool skipDoomed, uint32_t hook, F&& call) {
    SceneObject& own = self.sceneObject();
    SceneObject* bodyObject = BodyObjectOf(self);
    const LifeHandle bodyLife = bodyObject ? bodyObject->life() : LifeHandle{};
    const LifeHandle selfLife = self.life();
    bool cleared = SendTo(own, skipDoomed, hook, call);
    if (bodyObject && bodyLife.alive()) cleared |= SendTo(*bodyObject, skipDoomed, hook, call);
    // Its owners are looked at again before their next callback.
    if (cleared && selfLife.alive()) self.binding().listenStamp = 0;
    if (cleared) ++g_hooksCleared;
}

Collision ViewOf(const PairRecord& r, bool fromA, bool exit) {
    Collision c;
    c.thisCollider = fromA ? r.a : r.b;
    c.collider = fromA ? r.b : r.a;
    c.rigidbody = c.collider->attachedRigidbody();
    const float s = fromA ? 1.0f : -1.0f;
    c.relativeVelocity = r.relativeVelocity * s;
    c.impulse = r.impulse * s;
    c.contactCount = exit ? 0 : r.contactCount;
    for (int i = 0; i < c.contactCount; ++i) {
        c.contacts[i] = r.contacts[i];
        c.contacts[i].normal = r.contacts[i].normal * s;
    }
    return c;
}

// Slept through the last step and the one before: Bullet did not touch its pairs in this step.
bool Asleep(const btCollisionObject* o) {
    // A body's mark is kept on its Bullet object (see WriteBack), so a table of sleeping pairs is read
    // without visiting the components.
    if (IsBody(o)) return o->getUserIndex3() != 0;
    return !o->isActive();
}

}  // namespace

void ContactPairs::Counted(const PairRecord& r, int change) {
    r.a->binding().pairCount += static_cast<uint32_t>(change);
    r.b->binding().pairCount += static_cast<uint32_t>(change);
}

bool ContactPairs::Quiet(const PairRecord& r) const {
    if (AnyDropped() && (r.a->binding().changedStep == m_updates || r.b->binding().changedStep == m_updates))
        return false;
    return Asleep(r.objectA) && Asleep(r.objectB);
}

bool ContactPairs::Listens(const PairRecord& r, PairEvent kind) {
    return ((ListenersOf(*r.a) | ListenersOf(*r.b)) & HookOf(kind, r.trigger)) != 0;
}

void ContactPairs::Collect(btCollisionDispatcher& dispatcher) {
    m_found.clear();
    const bool dropped = AnyDropped();
    const int manifolds = dispatcher.getNumManifolds();
    MakeRoom(static_cast<size_t>(manifolds) + m_pairs.size() + m_ending.size());
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        // Its record from the last update stands (or it had none, and still touches nothing new).
        const bool asleep = Asleep(m->getBody0()) && Asleep(m->getBody1());
        if (asleep && !dropped) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* a = ColliderOf(m->getBody0(), first.m_index0);
        Collider* b = ColliderOf(m->getBody1(), first.m_index1);
        if (!a || !b || a == b) continue;
        if (asleep && a->binding().changedStep != m_updates && b->binding().changedStep != m_updates) continue;
        PairRecord r;
        r.a = a;
        r.b = b;
        r.objectA = m->getBody0();
        r.objectB = m->getBody1();
        r.idA = a->instanceId();
        r.idB = b->instanceId();
        r.trigger = a->binding().builtTrigger || b->binding().builtTrigger;
        const float reach = r.trigger ? 0.0f : Physics::defaultContactOffset;
        bool touching = false;
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > reach) continue;
            touching = true;
            if (r.trigger) break;
            if (r.contactCount < Collision::k_maxContacts)
                r.contacts[r.contactCount++] = {FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                                FromBt(pt.m_normalWorldOnB), pt.getDistance()};
            r.impulse += FromBt(pt.m_normalWorldOnB) * pt.getAppliedImpulse();
        }
        if (!touching) continue;
        r.relativeVelocity = VelocityOf(*b) - VelocityOf(*a);
        if (r.idA > r.idB) Mirror(r);
        m_found.push_back(r);
    }
    std::sort(m_found.begin(), m_found.end());
    // A pair may come in several manifolds (a mesh, or compound children): one record each.
    size_t out = 0;
    for (size_t i = 0; i < m_found.size(); ++i) {
        if (out > 0 && m_found[out - 1].SameKey(m_found[i])) {
            PairRecord& into = m_found[out - 1];
            const PairRecord& more = m_found[i];
            for (int k = 0; k < more.contactCount && into.contactCount < Collision::k_maxContacts; ++k)
                into.contacts[into.contactCount++] = more.contacts[k];
            into.impulse += more.impulse;
        } else {
            m_found[out++] = m_found[i];
        }
    }
    m_found.resize(out);
}

void ContactPairs::MakeRoom(size_t records) {
    if (m_room > 0 && records <= m_room) return;
    m_room = std::max(2 * records, k_minRoom);
    for (std::vector<PairRecord>* list : {&m_pairs, &m_found, &m_added, &m_merged, &m_ending}) list->reserve(m_room);
    for (std::vector<PendingEvent>* list : {&m_exits, &m_enters, &m_stays}) list->reserve(m_room);
    m_gone.reserve(m_room);
    m_byB.reserve(m_room);
}

void ContactPairs::Queue(PairEvent kind, const PairRecord& r) {
    if (!Listens(r, kind)) return;
    std::vector<PendingEvent>& list = kind == PairEvent::Exit ? m_exits : (kind == PairEvent::Enter ? m_enters : m_stays);
    list.push_back({kind, r.a, r.b, r});
}

void ContactPairs::NoteListenEpoch() {
    const uint64_t made = Component::createdCount(), version = SceneObject::structureVersion();
    if (made == m_seenMade && version == m_seenVersion && g_hooksCleared == m_seenCleared && !AnyDropped()) return;
    ++m_listenEpoch;
    m_seenMade = made;
    m_seenVersion = version;
    m_seenCleared = g_hooksCleared;
}

void ContactPairs::Update(btCollisionDispatcher& dispatcher, bool worldAsleep) {
    ++m_updates;
    NoteListenEpoch();
    // Every manifold's two sides slept through the step: Collect would pass over each of them.
    const bool nothingRead = worldAsleep && !AnyDropped();
    m_exits.clear();
    m_enters.clear();
    m_stays.clear();
    // Every record is quiet then: the walk would queue a Stay for those that listen, and none does.
    if (nothingRead && m_ending.empty() && !m_mayStay && m_walkEpoch == m_listenEpoch) return;
    if (nothingRead) m_found.clear();
    else Collect(dispatcher);
    for (const PairRecord& r : m_ending) Queue(PairEvent::Exit, r);
    m_ending.clear();
    m_mayStay = false;
    m_walkEpoch = m_listenEpoch;
    m_added.clear();
    m_gone.assign(m_pairs.size(), 0);
    bool ended = false;
    // Both lists are sorted: one walk finds what ended, what began and what goes on.
    size_t i = 0, j = 0;
    while (i < m_pairs.size() || j < m_found.size()) {
        if (j == m_found.size() || (i < m_pairs.size() && m_pairs[i] < m_found[j])) {
            PairRecord& r = m_pairs[i];
            if (Quiet(r)) {
                if (r.listenEpoch != m_listenEpoch) {
                    r.listens = ListenersOf(*r.a) | ListenersOf(*r.b);
                    r.listenEpoch = m_listenEpoch;
                }
                if (r.listens & HookOf(PairEvent::Stay, r.trigger)) {
                    m_mayStay = true;
                    // Its velocities are those of this step (zero once asleep), as a fresh read gives.
                    r.relativeVelocity = VelocityOf(*r.b) - VelocityOf(*r.a);
                    Queue(PairEvent::Stay, r);
                }
            } else {
                Queue(PairEvent::Exit, r);
                m_gone[i] = 1;
                ended = true;
            }
            ++i;
        } else if (i == m_pairs.size() || m_found[j] < m_pairs[i]) {
            Queue(PairEvent::Enter, m_found[j]);
            m_added.push_back(m_found[j]);
            m_mayStay = true;
            ++j;
        } else {
            m_mayStay = true;
            m_pairs[i] = m_found[j];
            Queue(PairEvent::Stay, m_pairs[i]);
            ++i;
            ++j;
        }
    }
    if (!ended && m_added.empty()) return;
    for (size_t p = 0; p < m_pairs.size(); ++p)
        if (m_gone[p]) Counted(m_pairs[p], -1);
    for (const PairRecord& r : m_added) Counted(r, +1);
    m_merged.clear();
    size_t k = 0;
    for (size_t p = 0; p < m_pairs.size(); ++p) {
        if (m_gone[p]) continue;
        while (k < m_added.size() && m_added[k] < m_pairs[p]) m_merged.push_back(m_added[k++]);
        m_merged.push_back(m_pairs[p]);
    }
    while (k < m_added.size()) m_merged.push_back(m_added[k++]);
    m_pairs.swap(m_merged);
    m_byBStale = true;
}

template <class F>
void ContactPairs::ForPairsOf(const Collider& c, F&& f) {
    if (c.binding().pairCount == 0) return;  // most colliders that move touch nothing
    const uint64_t id = c.instanceId();
    auto byA = std::lower_bound(m_pairs.begin(), m_pairs.end(), id,
                                [](const PairRecord& r, uint64_t v) { return r.idA < v; });
    for (; byA != m_pairs.end() && byA->idA == id; ++byA) f(*byA);
    if (m_byBStale) {
        m_byB.resize(m_pairs.size());
        for (size_t i = 0; i < m_pairs.size(); ++i) m_byB[i] = static_cast<uint32_t>(i);
        std::sort(m_byB.begin(), m_byB.end(), [this](uint32_t x, uint32_t y) {
            return m_pairs[x].idB != m_pairs[y].idB ? m_pairs[x].idB < m_pairs[y].idB : x < y;
        });
        m_byBStale = false;
    }
    auto byB = std::lower_bound(m_byB.begin(), m_byB.end(), id,
                                [this](uint32_t x, uint64_t v) { return m_pairs[x].idB < v; });
    for (; byB != m_byB.end() && m_pairs[*byB].idB == id; ++byB) f(m_pairs[*byB]);
}

void ContactPairs::WakePartnersOf(const Collider& c) {
    ForPairsOf(c, [&c](const PairRecord& p) {
        const Collider* other = p.a == &c ? p.b : p.a;
        if (Rigidbody* b = other->binding().body; b && b->binding().body) WakeBody(*b->binding().body);
    });
}

void ContactPairs::EndPairsOf(const Collider& c) {
    WakePartnersOf(c);
    bool any = false;
    ForPairsOf(c, [&any](const PairRecord&) { any = true; });
    if (!any) return;
    for (size_t i = 0; i < m_pairs.size();) {
        if (m_pairs[i].a == &c || m_pairs[i].b == &c) {
            Counted(m_pairs[i], -1);
            m_ending.push_back(m_pairs[i]);
            m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    m_byBStale = true;
}

void ContactPairs::DeliverEndsOf(const Collider& c) {
    for (size_t i = 0; i < m_ending.size();) {
        if (m_ending[i].a != &c && m_ending[i].b != &c) {
            ++i;
            continue;
        }
        const PairRecord r = m_ending[i];
        m_ending.erase(m_ending.begin() + static_cast<std::ptrdiff_t>(i));
        Deliver(PairEvent::Exit, r, true);
    }
}

void ContactPairs::Deliver(PairEvent kind, const PairRecord& r, bool skipDoomed) {
    const Ref<Collider> a(r.a), b(r.b);
    const uint32_t hook = HookOf(kind, r.trigger);
    if (r.trigger) {
        auto send = [kind, skipDoomed, hook](Collider& self, Collider& other) {
            SendToOwners(self, skipDoomed, hook, [&](Component& c) {
                if (kind == PairEvent::Enter) c.OnTriggerEnter(other);
                else if (kind == PairEvent::Stay) c.OnTriggerStay(other);
                else c.OnTriggerExit(other);
            });
        };
        if (a && b) send(*a, *b);
        if (a && b) send(*b, *a);
        return;
    }
    auto send = [kind, skipDoomed, hook](Collider& self, const Collision& collision) {
        SendToOwners(self, skipDoomed, hook, [&](Component& c) {
            if (kind == PairEvent::Enter) c.OnCollisionEnter(collision);
            else if (kind == PairEvent::Stay) c.OnCollisionStay(collision);
            else c.OnCollisionExit(collision);
        });
    };
    const bool exit = kind == PairEvent::Exit;
    if (a && b) send(*a, ViewOf(r, true, exit));
    if (a && b) send(*b, ViewOf(r, false, exit));
}

void ContactPairs::Dispatch() {
    for (std::vector<PendingEvent>* list : {&m_exits, &m_enters, &m_stays}) {
        for (size_t k = 0; k < list->size(); ++k) {
            const PendingEvent& e = (*list)[k];
            if (e.a && e.b) Deliver(e.kind, e.record);
        }
    }
    m_exits.clear();
    m_enters.clear();
    m_stays.clear();
}

}  // namespace engine::detail
