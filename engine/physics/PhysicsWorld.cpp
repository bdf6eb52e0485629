#include "engine/physics/PhysicsWorld.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace detail;

namespace {

PhysicsWorld* g_world = nullptr;

// Bullet's profiler reads the clock around every broad-phase call; nothing here reads its figures.
void NoProfileEnter(const char*) {}
void NoProfileLeave() {}

}  // namespace

void detail::WakeBody(btRigidBody& body) {
    if (g_world) g_world->impl().bullet.Wake(body);
    else body.activate(true);
}

PhysicsWorld::Impl::Impl() : bullet(*this) {
    BulletMemory::Install();
    appliedGravity = Physics::gravity;
    bullet.ApplyWorldGravity(appliedGravity);
}

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {
    g_world = this;
    btSetCustomEnterProfileZoneFunc(NoProfileEnter);
    btSetCustomLeaveProfileZoneFunc(NoProfileLeave);
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is still registered gives its Bullet objects back before the Bullet world goes.
    Impl& w = *m_impl;
    // What is still registered is alive (destroyed components left the world on their way out).
    for (Rigidbody* b : w.bodies) {
        b->transform().Unwatch();
        w.bullet.Release(*b);
    }
    for (Collider* c : w.colliders) {
        c->transform().Unwatch();
        w.bullet.Release(*c);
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
size_t PhysicsWorld::pairCount() const { return m_impl->contacts.count(); }
bool PhysicsWorld::allAsleep() const { return m_impl->bullet.allAsleep(); }
void PhysicsWorld::SetStepsAsleep(bool on) { m_impl->bullet.SetStepsAsleep(on); }

void PhysicsWorld::Add(Collider& c) {
    if (c.inWorld()) return;
    Impl& w = *m_impl;
    c.binding().worldIndex = static_cast<int>(w.colliders.size());
    w.colliders.push_back(&c);
    w.sync.Track(c);
    w.bullet.Bind(c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (!c.inWorld()) return;
    Impl& w = *m_impl;
    w.contacts.EndPairsOf(c);
    w.bullet.Unbind(c);
    const size_t i = static_cast<size_t>(c.binding().worldIndex);
    w.colliders[i] = w.colliders.back();
    w.colliders[i]->binding().worldIndex = static_cast<int>(i);
    w.colliders.pop_back();
    w.sync.Untrack(c, i);
    c.binding().worldIndex = -1;
}

void PhysicsWorld::Forget(Collider& c) {
    Remove(c);
    // Its partners hear the end now: at the next step there is no collider left to name.
    m_impl->contacts.DeliverEndsOf(c);
}

void PhysicsWorld::Rebuild(Collider& c) {
    if (c.inWorld()) m_impl->bullet.Rebind(c);
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b.inWorld()) return;
    Impl& w = *m_impl;
    b.binding().worldIndex = static_cast<int>(w.bodies.size());
    w.bodies.push_back(&b);
    w.sync.Track(b);
    w.bullet.AddBody(b, Time::fixedDeltaTime());
    // Colliders already in the world that now belong to it.
    for (Collider* c : w.colliders)
        if (c->binding().body != &b && !c->binding().controller && BulletBinding::FindBody(*c) == &b)
            w.bullet.Rebind(*c);
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (!b.inWorld()) return;
    Impl& w = *m_impl;
    const std::vector<Collider*> moving = w.bullet.RemoveBody(b);
    const size_t i = static_cast<size_t>(b.binding().worldIndex);
    w.bodies[i] = w.bodies.back();
    w.bodies[i]->binding().worldIndex = static_cast<int>(i);
    w.bodies.pop_back();
    b.binding().worldIndex = -1;
    w.sync.Untrack(b);
    // Its colliders stay in the world: static now, or with a body further up.
    for (Collider* c : moving) w.bullet.Rebind(*c);
    w.bullet.Release(b);
}

void PhysicsWorld::SyncTransforms() { m_impl->Sync(false); }

void PhysicsWorld::FixedStep(float dt) {
    Impl& w = *m_impl;
    if (!(Physics::gravity == w.appliedGravity)) {
        w.appliedGravity = Physics::gravity;
        w.bullet.ApplyWorldGravity(w.appliedGravity);
    }
    w.Sync(true);
    // In a world asleep every body's velocity is zero, as Bullet left it when they fell asleep, and so is
    // what was read at the step before: nothing to read (field edits do not give a body speed).
    const bool asleep = w.bullet.allAsleep();
    for (size_t i = 0; i < w.bodies.size(); ++i) {
        if (i + k_prefetchAhead < w.bodies.size()) PrefetchFields(*w.bodies[i + k_prefetchAhead]);
        Rigidbody* b = w.bodies[i];
        if (BulletBinding::ParamsChanged(*b, dt)) w.bullet.ApplyBodyParams(*b, dt);
        if (!asleep) b->binding().preStepVelocity = FromBt(b->binding().body->getLinearVelocity());
    }
    // With nothing awake Bullet would test, solve and move nothing: its step shrinks to the broad phase's
    // upkeep, the poses stand, and every pair keeps its record.
    if (w.bullet.allAsleep()) {
        w.bullet.world.StepAsleep(dt, !w.bodies.empty());
        w.contacts.Update(w.bullet.dispatcher, true);
        w.contacts.Dispatch();
        return;
    }
    // The step's own collision detection finds the pairs (with the solver's impulses); without bodies
    // there is nothing to step, only triggers to find.
    if (!w.bodies.empty()) w.bullet.world.stepSimulation(dt, 0, dt);
    else w.bullet.world.performDiscreteCollisionDetection();
    w.bullet.WriteBack(w.bodies);
    w.contacts.Update(w.bullet.dispatcher, false);
    w.contacts.Dispatch();
}

}  // namespace engine
