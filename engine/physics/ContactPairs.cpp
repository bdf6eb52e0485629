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

// The object of the collider's body, when that is another one than its own.
SceneObject* BodyObjectOf(Collider& self) {
    Rigidbody* body = self.attachedRigidbody();
    if (!body) body = self.sceneObject().GetComponentInParent<Rigidbody>();
    SceneObject* o = body ? &body->sceneObject() : nullptr;
    return o == &self.sceneObject() ? nullptr : o;
}

uint32_t HooksOf(const SceneObject& o) {
    uint32_t hooks = 0;
    for (size_t i = 1; i < o.components().size(); ++i) hooks |= o.components()[i]->hooks();
    return hooks & Component::k_hookContacts;
}

// Which callbacks the components of the collider's owners may still take. Kept until a component is made
// or a callback clears a bit; a collider with no body of its own on an object with a parent has a body
// further up to look for each time.
uint32_t ListenersOf(Collider& c) {
    ColliderBinding& cb = c.binding();
    const uint64_t made = Component::createdCount();
    if (cb.listenStamp == made) return cb.listenMask;
    uint32_t hooks = HooksOf(c.sceneObject());
    if (SceneObject* body = BodyObjectOf(c)) hooks |= HooksOf(*body);
    cb.listenMask = hooks;
    const bool cacheable = c.attachedRigidbody() || !c.sceneObject().parentObject();
    cb.listenStamp = cacheable ? made : 0;
    return hooks;
}

// Every active and enabled component of the object that takes the callback; the object may change under
// the callbacks. Objects on their way out (their destruction under way) can be left out.
template <class F>
void SendTo(SceneObject& o, bool skipDoomed, uint32_t hook, F&& call) {
    if (skipDoomed && o.destroyQueued()) return;
    const LifeHandle life = o.life();
    for (size_t i = 1; life.alive() && i < o.components().size(); ++i) {
        if (!o.activeInHierarchy()) return;
        Component* c = o.components()[i].get();
        if ((c->hooks() & hook) && c->isActiveAndEnabled()) call(*c);
    }
}

// The collider's object, and the object of its body when that is another one.
template <class F>
void SendToOwners(Collider& self, bool skipDoomed, uint32_t hook, F&& call) {
    SceneObject& own = self.sceneObject();
    SceneObject* bodyObject = BodyObjectOf(self);
    const LifeHandle bodyLife = bodyObject ? bodyObject->life() : LifeHandle{};
    SendTo(own, skipDoomed, hook, call);
    if (bodyObject && bodyLife.alive()) SendTo(*bodyObject, skipDoomed, hook, call);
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

const btCollisionObject* ObjectOf(const Collider& c) {
    if (const btCollisionObject* o = c.binding().object.get()) return o;
    return c.binding().body->binding().body.get();
}

// Slept through the last step and the one before: Bullet did not touch its pairs in this step.
bool Asleep(const btCollisionObject* o) {
    if (IsBody(o)) return static_cast<const Rigidbody*>(o->getUserPointer())->binding().sleptTwice;
    return !o->isActive();
}

}  // namespace

bool ContactPairs::Quiet(const PairRecord& r) const {
    return r.a->binding().changedStep != m_updates && r.b->binding().changedStep != m_updates &&
           Asleep(ObjectOf(*r.a)) && Asleep(ObjectOf(*r.b));
}

bool ContactPairs::Listens(const PairRecord& r, PairEvent kind) {
    return ((ListenersOf(*r.a) | ListenersOf(*r.b)) & HookOf(kind, r.trigger)) != 0;
}

void ContactPairs::Collect(btCollisionDispatcher& dispatcher) {
    m_found.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* a = ColliderOf(m->getBody0(), first.m_index0);
        Collider* b = ColliderOf(m->getBody1(), first.m_index1);
        if (!a || !b || a == b) continue;
        // Its record from the last update stands (or it had none, and still touches nothing new).
        if (Asleep(m->getBody0()) && Asleep(m->getBody1()) && a->binding().changedStep != m_updates &&
            b->binding().changedStep != m_updates)
            continue;
        PairRecord r;
        r.a = a;
        r.b = b;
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

void ContactPairs::Queue(PairEvent kind, const PairRecord& r) {
    if (!Listens(r, kind)) return;
    // A callback may clear a bit: the owners are looked at again after this step.
    r.a->binding().listenStamp = r.b->binding().listenStamp = 0;
    std::vector<PendingEvent>& list = kind == PairEvent::Exit ? m_exits : (kind == PairEvent::Enter ? m_enters : m_stays);
    list.push_back({kind, r.a, r.b, r});
}

void ContactPairs::Update(btCollisionDispatcher& dispatcher) {
    ++m_updates;
    Collect(dispatcher);
    m_exits.clear();
    m_enters.clear();
    m_stays.clear();
    for (const PairRecord& r : m_ending) Queue(PairEvent::Exit, r);
    m_ending.clear();
    m_added.clear();
    m_gone.assign(m_pairs.size(), 0);
    bool ended = false;
    // Both lists are sorted: one walk finds what ended, what began and what goes on.
    size_t i = 0, j = 0;
    while (i < m_pairs.size() || j < m_found.size()) {
        if (j == m_found.size() || (i < m_pairs.size() && m_pairs[i] < m_found[j])) {
            PairRecord& r = m_pairs[i];
            if (Quiet(r)) {
                if (Listens(r, PairEvent::Stay)) {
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
            ++j;
        } else {
            m_pairs[i] = m_found[j];
            Queue(PairEvent::Stay, m_pairs[i]);
            ++i;
            ++j;
        }
    }
    if (!ended && m_added.empty()) return;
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
        if (Rigidbody* b = other->binding().body; b && b->binding().body) b->binding().body->activate(true);
    });
}

void ContactPairs::EndPairsOf(const Collider& c) {
    WakePartnersOf(c);
    bool any = false;
    ForPairsOf(c, [&any](const PairRecord&) { any = true; });
    if (!any) return;
    for (size_t i = 0; i < m_pairs.size();) {
        if (m_pairs[i].a == &c || m_pairs[i].b == &c) {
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
