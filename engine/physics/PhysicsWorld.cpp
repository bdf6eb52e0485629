#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <cmath>

namespace engine {

using namespace detail;

namespace {

PhysicsWorld* g_world = nullptr;

// Mainstream engines' default material: some friction, no bounce.
constexpr float k_friction = 0.6f;
// Below these speeds for two seconds a body falls asleep.
constexpr float k_sleepLinear = 0.1f, k_sleepAngular = 0.1f;
// A child collider that moved less than this relative to its body keeps its place (write-back noise).
constexpr float k_childSlack = 1e-4f;

// Bullet's profiler reads the clock around every broad-phase call; nothing here reads its figures.
void NoProfileEnter(const char*) {}
void NoProfileLeave() {}

// Bullet damps by (1 - d)^dt per step; drag as game code knows it divides velocity by 1 + drag·dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

bool Near(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > k_childSlack * k_childSlack) return false;
    for (int i = 0; i < 3; ++i)
        if ((a.getBasis()[i] - b.getBasis()[i]).length2() > k_childSlack * k_childSlack) return false;
    return true;
}

bool IsController(const Collider& c) { return dynamic_cast<const CharacterController*>(&c) != nullptr; }

Vector3 VelocityOf(const Collider& c) {
    if (const Rigidbody* b = ColliderAccess::body(c)) return RigidbodyAccess::preStepVelocity(*b);
    if (auto* cc = dynamic_cast<const CharacterController*>(&c)) return cc->velocity();
    return {};
}

void Mirror(PairRecord& r) {
    std::swap(r.a, r.b);
    std::swap(r.idA, r.idB);
    for (int i = 0; i < r.contactCount; ++i) r.contacts[i].normal = -r.contacts[i].normal;
    r.impulse = -r.impulse;
    r.relativeVelocity = -r.relativeVelocity;
}

// Every active and enabled component of the object; the object may change under the callbacks.
// Objects on their way out (their destruction under way) can be left out.
template <class F>
void SendTo(SceneObject& o, bool skipDoomed, F&& call) {
    if (skipDoomed && o.destroyQueued()) return;
    const LifeHandle life = o.life();
    for (size_t i = 1; life.alive() && i < o.components().size(); ++i) {
        if (!o.activeInHierarchy()) return;
        Component* c = o.components()[i].get();
        if (c->isActiveAndEnabled()) call(*c);
    }
}

// The collider's object, and the object of its body when that is another one.
template <class F>
void SendToOwners(Collider& self, bool skipDoomed, F&& call) {
    SceneObject& own = self.sceneObject();
    Rigidbody* body = self.attachedRigidbody();
    if (!body) body = own.GetComponentInParent<Rigidbody>();
    SceneObject* bodyObject = body ? &body->sceneObject() : nullptr;
    const LifeHandle bodyLife = bodyObject ? bodyObject->life() : LifeHandle{};
    SendTo(own, skipDoomed, call);
    if (bodyObject && bodyObject != &own && bodyLife.alive()) SendTo(*bodyObject, skipDoomed, call);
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

}  // namespace

// ---- Impl: the Bullet side of colliders and bodies ----

PhysicsWorld::Impl::Impl() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Static objects only change when synced, which updates their boxes itself.
    world.setForceUpdateAllAabbs(false);
    appliedGravity = Physics::gravity;
    world.setGravity(ToBt(appliedGravity));
}

PhysicsWorld::Impl::~Impl() = default;

btBvhTriangleMeshShape* PhysicsWorld::Impl::MeshShapeFor(const PrimitiveMesh& mesh) {
    for (auto& m : meshes)
        if (m->mesh == &mesh) return m->shape.get();
    static_assert(sizeof(Vector3) == 3 * sizeof(btScalar));
    auto m = std::make_unique<MeshShape>();
    m->mesh = &mesh;
    m->indices.assign(mesh.indices.begin(), mesh.indices.end());
    m->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh.triangleCount()), m->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices.size()), const_cast<btScalar*>(&mesh.vertices[0].x),
        static_cast<int>(sizeof(Vector3)));
    m->shape = std::make_unique<btBvhTriangleMeshShape>(m->arrays.get(), true);
    meshes.push_back(std::move(m));
    return meshes.back()->shape.get();
}

// The operations on colliders and bodies; a member of the world, for the access it is granted.
struct PhysicsWorld::Impl::Ops {
    PhysicsWorld::Impl& w;

    Rigidbody* FindBody(const Collider& c) {
        for (const SceneObject* o = &c.sceneObject(); o; o = o->parentObject())
            for (auto& comp : o->components())
                if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->inWorld()) return b;
        return nullptr;
    }

    btTransform BodyFrame(const Rigidbody& b) {
        const Vector3 pos = b.transform().position();
        const Quaternion rot = b.transform().rotation();
        return btTransform(ToBt(rot), ToBt(pos + rot * b.m_comLocal));
    }

    int RoleOf(const Collider& c, const Rigidbody* body) {
        int role = c.m_builtTrigger ? k_roleTrigger : 0;
        if (body || IsController(c)) role |= k_roleMoving;
        if (body && !body->m_appliedKinematic) role |= k_roleDynamic;
        return role;
    }

    void Bind(Collider& c) {
        const WorldShape ws = c.worldShape();
        c.m_builtDesc = c.shapeDesc();
        c.m_builtScale = c.transform().lossyScale();
        c.m_builtTrigger = c.actsAsTrigger();
        w.tracked[static_cast<size_t>(c.m_worldIndex)].version = c.transform().worldVersion();
        c.m_shape = MakeShape(ws, w);
        const bool controller = IsController(c);
        Rigidbody* body = controller ? nullptr : FindBody(c);
        c.m_body = body;
        if (body && !c.m_builtTrigger && ws.kind != ShapeKind::Mesh) {
            AddChild(*body, c);
            return;
        }
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(c.m_shape.get());
        o->setWorldTransform(ShapePose(ws));
        o->setInterpolationWorldTransform(ShapePose(ws));
        o->setUserPointer(&c);
        o->setUserIndex(k_kindCollider);
        o->setUserIndex2(RoleOf(c, body));
        o->setFriction(k_friction);
        int flags = o->getCollisionFlags();
        if (body || controller) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            o->setActivationState(DISABLE_DEACTIVATION);
        } else {
            // Asleep like Bullet's own static bodies: their pairs with sleeping bodies are not recomputed.
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            o->setActivationState(ISLAND_SLEEPING);
        }
        if (c.m_builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        w.world.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        c.m_object = std::move(o);
        if (body) body->m_followers.push_back(&c);
    }

    void Unbind(Collider& c) {
        if (c.m_object) {
            w.world.removeCollisionObject(c.m_object.get());
            if (c.m_body) std::erase(c.m_body->m_followers, &c);
            c.m_object.reset();
        } else if (c.m_body && c.m_childIndex >= 0) {
            RemoveChild(*c.m_body, c);
        }
        c.m_shape.reset();
        c.m_body = nullptr;
        c.m_childIndex = -1;
    }

    void Rebind(Collider& c) {
        Unbind(c);
        Bind(c);
    }

    void AddChild(Rigidbody& b, Collider& c) {
        c.m_childIndex = b.m_compound->getNumChildShapes();
        b.m_compound->addChildShape(btTransform::getIdentity(), c.m_shape.get());
        b.m_children.push_back(&c);
        RefreshBody(b);
    }

    void RemoveChild(Rigidbody& b, Collider& c) {
        const int i = c.m_childIndex;
        // Bullet moves the last child into the freed slot; the list follows.
        b.m_compound->removeChildShapeByIndex(i);
        b.m_children[static_cast<size_t>(i)] = b.m_children.back();
        b.m_children[static_cast<size_t>(i)]->m_childIndex = i;
        b.m_children.pop_back();
        c.m_childIndex = -1;
        RefreshBody(b);
    }

    // After its set of children changed: centre of mass, child places, mass properties, broad-phase box.
    void RefreshBody(Rigidbody& b) {
        const Vector3 pos = b.transform().position();
        const Quaternion inv = Quaternion::Inverse(b.transform().rotation());
        float total = 0;
        Vector3 sum;
        for (Collider* c : b.m_children) {
            const WorldShape ws = c->worldShape();
            const float v = Volume(ws);
            total += v;
            sum += (inv * (ws.position - pos)) * v;
        }
        b.m_comLocal = total > 0 ? sum / total : Vector3::zero();
        const btTransform frame = BodyFrame(b);
        for (size_t i = 0; i < b.m_children.size(); ++i)
            b.m_compound->updateChildTransform(static_cast<int>(i),
                                               frame.inverseTimes(ShapePose(b.m_children[i]->worldShape())), false);
        b.m_compound->recalculateLocalAabb();
        btRigidBody& body = *b.m_body;
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        ChooseShape(b);
        ApplyMass(b);
        w.world.updateSingleAabb(&body);
        w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &w.dispatcher);
        body.activate(true);
    }

    // One collider at the body's own origin is the body's shape itself; anything else goes through the
    // compound (which costs a level of indirection and allocations per new pair).
    void ChooseShape(Rigidbody& b) {
        btCollisionShape* use = b.m_compound.get();
        if (b.m_children.size() == 1 && Near(b.m_compound->getChildTransform(0), btTransform::getIdentity()))
            use = b.m_children[0]->m_shape.get();
        btRigidBody& body = *b.m_body;
        if (body.getCollisionShape() == use) return;
        body.setCollisionShape(use);
        w.world.updateSingleAabb(&body);
        w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &w.dispatcher);
    }

    void ApplyMass(Rigidbody& b) {
        btRigidBody& body = *b.m_body;
        b.m_appliedMass = b.mass;
        b.m_massDirty = false;
        if (b.m_appliedKinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            body.updateInertiaTensor();
            return;
        }
        const float mass = std::max(b.mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (b.m_children.size() == 1) b.m_children[0]->m_shape->calculateLocalInertia(mass, inertia);
        else if (!b.m_children.empty()) b.m_compound->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(1, 1, 1) * (mass / 6);  // a unit cube's, for a body without colliders
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
    }

    void SetKinematic(Rigidbody& b) {
        btRigidBody& body = *b.m_body;
        w.world.removeRigidBody(&body);
        b.m_appliedKinematic = b.isKinematic;
        int flags = body.getCollisionFlags();
        if (b.isKinematic) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
        }
        body.setUserIndex2(k_roleMoving | (b.isKinematic ? 0 : k_roleDynamic));
        ApplyMass(b);
        w.world.addRigidBody(&body);
        ApplyGravity(b);
        std::vector<Collider*> followers = b.m_followers;  // their roles change with the body's
        for (Collider* c : followers) Rebind(*c);
    }

    void ApplyGravity(Rigidbody& b) {
        btRigidBody& body = *b.m_body;
        b.m_appliedGravity = b.useGravity;
        if (b.useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(w.world.getGravity());
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyBodyParams(Rigidbody& b, float dt) {
        btRigidBody& body = *b.m_body;
        if (b.isKinematic != b.m_appliedKinematic) SetKinematic(b);
        if (b.m_massDirty || b.mass != b.m_appliedMass) ApplyMass(b);
        if (b.useGravity != b.m_appliedGravity) ApplyGravity(b);
        if (b.drag != b.m_appliedDrag || b.angularDrag != b.m_appliedAngularDrag || dt != b.m_appliedDt) {
            body.setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
            b.m_appliedDrag = b.drag;
            b.m_appliedAngularDrag = b.angularDrag;
            b.m_appliedDt = dt;
        }
        if (b.freezeRotation != b.m_appliedFreeze) {
            b.m_appliedFreeze = b.freezeRotation;
            body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
            if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (b.m_hasMovePosition || b.m_hasMoveRotation) {
            const Quaternion rot = b.m_hasMoveRotation ? b.m_moveRotation : b.transform().rotation();
            const Vector3 pos = b.m_hasMovePosition ? b.m_movePosition : b.transform().position();
            const btTransform frame(ToBt(rot), ToBt(pos + rot * b.m_comLocal));
            body.setWorldTransform(frame);
            // A kinematic body keeps where it was, so the step gives it the velocity of the move.
            if (!b.m_appliedKinematic) body.setInterpolationWorldTransform(frame);
            w.world.updateSingleAabb(&body);
            body.activate(true);
        }
    }

    void TeleportBody(Rigidbody& b, uint64_t version) {
        b.m_syncedVersion = version;
        const btTransform frame = BodyFrame(b);
        btRigidBody& body = *b.m_body;
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        w.world.updateSingleAabb(&body);
        body.activate(true);
    }

    void SyncCollider(Collider& c, uint64_t version) {
        if (!(c.transform().lossyScale() == c.m_builtScale) || c.actsAsTrigger() != c.m_builtTrigger ||
            !(c.shapeDesc() == c.m_builtDesc)) {
            Rebind(c);
            return;
        }
        w.tracked[static_cast<size_t>(c.m_worldIndex)].version = version;
        const btTransform pose = ShapePose(c.worldShape());
        if (btCollisionObject* o = c.m_object.get()) {
            o->setWorldTransform(pose);
            o->setInterpolationWorldTransform(pose);
            w.world.updateSingleAabb(o);
            if (!c.m_body && !IsController(c)) WakeTouching(c);
            return;
        }
        Rigidbody& b = *c.m_body;
        const btTransform local = b.m_body->getWorldTransform().inverseTimes(pose);
        if (Near(b.m_compound->getChildTransform(c.m_childIndex), local)) return;
        b.m_compound->updateChildTransform(c.m_childIndex, local, true);
        ChooseShape(b);
        w.world.updateSingleAabb(b.m_body.get());
    }

    // Bodies resting on or inside a collider that moved or left must see it at the next step.
    void WakeTouching(const Collider& c) {
        for (const PairRecord& p : w.pairs) {
            const Collider* other = p.a == &c ? p.b : (p.b == &c ? p.a : nullptr);
            if (!other) continue;
            if (Rigidbody* b = other->m_body; b && b->m_body) b->m_body->activate(true);
        }
    }

    void EndPairsOf(const Collider& c) {
        WakeTouching(c);
        for (size_t i = 0; i < w.pairs.size();) {
            if (w.pairs[i].a == &c || w.pairs[i].b == &c) {
                w.ending.push_back(w.pairs[i]);
                w.pairs.erase(w.pairs.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    bool FieldsChanged(const Collider& c) {
        return c.actsAsTrigger() != c.m_builtTrigger || !(c.shapeDesc() == c.m_builtDesc);
    }

    // Moved colliders and bodies follow their Transforms; with `fields`, edited shapes are rebuilt too.
    // Nothing moved since the last sync: one comparison says so.
    void Sync(bool fields) {
        const uint64_t changes = Transform::changeCount();
        if (changes != w.seenChanges || fields) {
            for (Rigidbody* b : w.bodies) {
                const uint64_t v = b->transform().worldVersion();
                if (v != b->m_syncedVersion) TeleportBody(*b, v);
            }
            for (size_t i = 0; i < w.colliders.size(); ++i) {
                const uint64_t v = w.tracked[i].transform->worldVersion();
                if (v != w.tracked[i].version) SyncCollider(*w.colliders[i], v);
                else if (fields && FieldsChanged(*w.colliders[i])) Rebind(*w.colliders[i]);
            }
            w.seenChanges = changes;
        }
        for (Collider* c : w.fresh)
            if (FieldsChanged(*c)) Rebind(*c);
        if (fields) w.fresh.clear();
    }

    void ResyncMoved(Transform& t) {
        for (auto& comp : t.sceneObject().components()) {
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->inWorld())
                SyncCollider(*c, t.worldVersion());
            else if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->inWorld())
                TeleportBody(*b, t.worldVersion());
        }
        for (Transform* child : t.children()) ResyncMoved(*child);
    }

    void WriteBack() {
        for (Rigidbody* b : w.bodies) {
            btRigidBody& body = *b->m_body;
            const bool moved = b->m_hasMovePosition || b->m_hasMoveRotation;
            b->m_hasMovePosition = b->m_hasMoveRotation = false;
            if (!moved && (b->m_appliedKinematic || !body.isActive())) continue;
            const btTransform& f = body.getWorldTransform();
            const Quaternion rot = FromBt(f.getRotation());
            b->transform().SetPositionAndRotation(FromBt(f.getOrigin()) - rot * b->m_comLocal, rot);
            b->m_syncedVersion = b->transform().worldVersion();
        }
    }

    void CollectPairs() {
        w.found.clear();
        const int manifolds = w.dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
            const int count = m->getNumContacts();
            if (count == 0) continue;
            const btManifoldPoint& first = m->getContactPoint(0);
            Collider* a = ColliderOf(m->getBody0(), first.m_index0);
            Collider* b = ColliderOf(m->getBody1(), first.m_index1);
            if (!a || !b || a == b) continue;
            PairRecord r;
            r.a = a;
            r.b = b;
            r.idA = a->instanceId();
            r.idB = b->instanceId();
            r.trigger = a->m_builtTrigger || b->m_builtTrigger;
            r.seen = w.step;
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
            w.found.push_back(r);
        }
        std::sort(w.found.begin(), w.found.end());
        // A pair may come in several manifolds (a mesh, or compound children): one record each.
        size_t out = 0;
        for (size_t i = 0; i < w.found.size(); ++i) {
            if (out > 0 && w.found[out - 1].SameKey(w.found[i])) {
                PairRecord& into = w.found[out - 1];
                const PairRecord& more = w.found[i];
                for (int k = 0; k < more.contactCount && into.contactCount < Collision::k_maxContacts; ++k)
                    into.contacts[into.contactCount++] = more.contacts[k];
                into.impulse += more.impulse;
            } else {
                w.found[out++] = w.found[i];
            }
        }
        w.found.resize(out);
    }

    void UpdatePairs() {
        CollectPairs();
        w.events.clear();
        for (const PairRecord& r : w.ending) w.events.push_back({PairEvent::Exit, r.a, r.b, r});
        w.ending.clear();
        // Both lists are sorted: one walk finds what ended, what began and what goes on.
        size_t i = 0, j = 0;
        while (i < w.pairs.size() || j < w.found.size()) {
            if (j == w.found.size() || (i < w.pairs.size() && w.pairs[i] < w.found[j])) {
                w.events.push_back({PairEvent::Exit, w.pairs[i].a, w.pairs[i].b, w.pairs[i]});
                ++i;
            } else if (i == w.pairs.size() || w.found[j] < w.pairs[i]) {
                w.found[j].seen = 0;  // marks a new pair for the next walk
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        for (const PairRecord& r : w.found)
            if (r.seen == 0) w.events.push_back({PairEvent::Enter, r.a, r.b, r});
        for (PairRecord& r : w.found) {
            if (r.seen != 0) w.events.push_back({PairEvent::Stay, r.a, r.b, r});
            r.seen = w.step;
        }
        w.pairs.swap(w.found);
    }

    void Deliver(PairEvent kind, const PairRecord& r, bool skipDoomed = false) {
        const Ref<Collider> a(r.a), b(r.b);
        if (r.trigger) {
            auto send = [kind, skipDoomed](Collider& self, Collider& other) {
                SendToOwners(self, skipDoomed, [&](Component& c) {
                    if (kind == PairEvent::Enter) c.OnTriggerEnter(other);
                    else if (kind == PairEvent::Stay) c.OnTriggerStay(other);
                    else c.OnTriggerExit(other);
                });
            };
            if (a && b) send(*a, *b);
            if (a && b) send(*b, *a);
            return;
        }
        auto send = [kind, skipDoomed](Collider& self, const Collision& collision) {
            SendToOwners(self, skipDoomed, [&](Component& c) {
                if (kind == PairEvent::Enter) c.OnCollisionEnter(collision);
                else if (kind == PairEvent::Stay) c.OnCollisionStay(collision);
                else c.OnCollisionExit(collision);
            });
        };
        const bool exit = kind == PairEvent::Exit;
        if (a && b) send(*a, ViewOf(r, true, exit));
        if (a && b) send(*b, ViewOf(r, false, exit));
    }

    void Dispatch() {
        for (size_t k = 0; k < w.events.size(); ++k) {
            const PendingEvent& e = w.events[k];
            if (e.a && e.b) Deliver(e.kind, e.record);
        }
        w.events.clear();
    }
};

void PhysicsWorld::Impl::ResyncMoved(Transform& root) {
    Ops{*this}.ResyncMoved(root);
    seenChanges = Transform::changeCount();
}

using Ops = PhysicsWorld::Impl::Ops;

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
    g_world = this;
    btSetCustomEnterProfileZoneFunc(NoProfileEnter);
    btSetCustomLeaveProfileZoneFunc(NoProfileLeave);
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is still registered gives its Bullet objects back before the Bullet world goes.
    Impl& w = *m_impl;
    for (Rigidbody* b : w.bodies) {
        w.world.removeRigidBody(b->m_body.get());
        b->m_body.reset();
        b->m_compound.reset();
        b->m_children.clear();
        b->m_followers.clear();
        b->m_worldIndex = -1;
    }
    for (Collider* c : w.colliders) {
        if (c->m_object) w.world.removeCollisionObject(c->m_object.get());
        c->m_object.reset();
        c->m_shape.reset();
        c->m_body = nullptr;
        c->m_childIndex = -1;
        c->m_worldIndex = -1;
    }
    m_impl.reset();
    if (g_world == this) g_world = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) {
        std::unique_ptr<PhysicsWorld> world(new PhysicsWorld());
        Runtime::Current().AdoptSubsystem(std::move(world));
    }
    return *g_world;
}

PhysicsWorld* PhysicsWorld::TryGet() { return g_world; }

size_t PhysicsWorld::colliderCount() const { return m_impl->colliders.size(); }
size_t PhysicsWorld::bodyCount() const { return m_impl->bodies.size(); }
size_t PhysicsWorld::pairCount() const { return m_impl->pairs.size(); }

void PhysicsWorld::Add(Collider& c) {
    if (c.inWorld()) return;
    c.m_worldIndex = static_cast<int>(m_impl->colliders.size());
    m_impl->colliders.push_back(&c);
    m_impl->tracked.push_back({&c.transform(), 0});
    m_impl->fresh.push_back(&c);
    Ops{*m_impl}.Bind(c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (!c.inWorld()) return;
    Impl& w = *m_impl;
    Ops ops{w};
    ops.EndPairsOf(c);
    ops.Unbind(c);
    const size_t i = static_cast<size_t>(c.m_worldIndex);
    w.colliders[i] = w.colliders.back();
    w.tracked[i] = w.tracked.back();
    w.colliders[i]->m_worldIndex = static_cast<int>(i);
    w.colliders.pop_back();
    w.tracked.pop_back();
    std::erase(w.fresh, &c);
    c.m_worldIndex = -1;
}

void PhysicsWorld::Forget(Collider& c) {
    Remove(c);
    Impl& w = *m_impl;
    // Its partners hear the end now: at the next step there is no collider left to name.
    for (size_t i = 0; i < w.ending.size();) {
        if (w.ending[i].a != &c && w.ending[i].b != &c) {
            ++i;
            continue;
        }
        const PairRecord r = w.ending[i];
        w.ending.erase(w.ending.begin() + static_cast<std::ptrdiff_t>(i));
        Ops{w}.Deliver(PairEvent::Exit, r, true);
    }
}

void PhysicsWorld::Rebuild(Collider& c) {
    if (c.inWorld()) Ops{*m_impl}.Rebind(c);
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.inWorld()) return;
    Impl& w = *m_impl;
    Ops ops{w};
    b.m_compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-6f), nullptr, b.m_compound.get());
    info.m_friction = k_friction;
    info.m_linearSleepingThreshold = k_sleepLinear;
    info.m_angularSleepingThreshold = k_sleepAngular;
    b.m_body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.m_body;
    body.setUserPointer(&b);
    body.setUserIndex(k_kindBody);
    b.m_comLocal = Vector3::zero();
    body.setWorldTransform(ops.BodyFrame(b));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    b.m_appliedKinematic = b.isKinematic;
    if (b.isKinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    body.setUserIndex2(k_roleMoving | (b.isKinematic ? 0 : k_roleDynamic));
    b.m_worldIndex = static_cast<int>(w.bodies.size());
    w.bodies.push_back(&b);
    ops.ApplyMass(b);
    w.world.addRigidBody(&body);
    ops.ApplyGravity(b);
    b.m_appliedDrag = b.m_appliedAngularDrag = b.m_appliedDt = -1;
    b.m_appliedFreeze = false;
    ops.ApplyBodyParams(b, Time::fixedDeltaTime());
    if (!b.isKinematic) {
        body.setLinearVelocity(ToBt(b.m_velocity));
        body.setAngularVelocity(ToBt(b.m_angularVelocity));
    }
    b.m_syncedVersion = b.transform().worldVersion();
    // Colliders already in the world that now belong to it.
    for (Collider* c : w.colliders)
        if (c->m_body != &b && !IsController(*c) && ops.FindBody(*c) == &b) ops.Rebind(*c);
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (!b.inWorld()) return;
    Impl& w = *m_impl;
    Ops ops{w};
    btRigidBody& body = *b.m_body;
    b.m_velocity = FromBt(body.getLinearVelocity());
    b.m_angularVelocity = FromBt(body.getAngularVelocity());
    const size_t i = static_cast<size_t>(b.m_worldIndex);
    w.bodies[i] = w.bodies.back();
    w.bodies[i]->m_worldIndex = static_cast<int>(i);
    w.bodies.pop_back();
    b.m_worldIndex = -1;
    // Its colliders stay in the world: static now, or with a body further up.
    std::vector<Collider*> moving = b.m_children;
    moving.insert(moving.end(), b.m_followers.begin(), b.m_followers.end());
    for (Collider* c : moving) ops.Rebind(*c);
    w.world.removeRigidBody(&body);
    b.m_body.reset();
    b.m_compound.reset();
}

void PhysicsWorld::SyncTransforms() { Ops{*m_impl}.Sync(false); }

void PhysicsWorld::FixedStep(float dt) {
    Impl& w = *m_impl;
    Ops ops{w};
    if (++w.step == 0) ++w.step;  // 0 marks new pairs
    if (!(Physics::gravity == w.appliedGravity)) {
        w.appliedGravity = Physics::gravity;
        w.world.setGravity(ToBt(w.appliedGravity));
    }
    ops.Sync(true);
    for (Rigidbody* b : w.bodies) {
        ops.ApplyBodyParams(*b, dt);
        b->m_preStepVelocity = FromBt(b->m_body->getLinearVelocity());
    }
    // The step's own collision detection finds the pairs (with the solver's impulses); without bodies
    // there is nothing to step, only triggers to find.
    if (!w.bodies.empty()) w.world.stepSimulation(dt, 0, dt);
    else w.world.performDiscreteCollisionDetection();
    ops.WriteBack();
    ops.UpdatePairs();
    ops.Dispatch();
}

}  // namespace engine
