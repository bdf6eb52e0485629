/*
 * Turns colliders and rigid bodies into Bullet objects, keeps those in step with the components'
 * fields and Transforms, and copies simulated poses back. A solid collider under a body becomes a
 * child of that body's compound; triggers, meshes, controllers and bodiless colliders get a
 * collision object of their own. What was last given to Bullet is kept in each component's
 * binding, and later calls compare against it to decide what to redo. Changes to bodies or their
 * shapes clear the all-asleep flag through Stir, and WriteBack works it out again after a step.
 */
#include "engine/physics/BulletBinding.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsInternal.h"

#include <cmath>

namespace engine::detail {

namespace {

// Mainstream engines' default material: some friction, no bounce.
constexpr float k_friction = 0.6f;
// Below these speeds for two seconds a body falls asleep.
constexpr float k_sleepLinear = 0.1f, k_sleepAngular = 0.1f;
// A child collider that moved less than this relative to its body keeps its place (write-back noise).
constexpr float k_childSlack = 1e-4f;

// Bullet damps by (1 - d)^dt per step; drag as game code knows it divides velocity by 1 + drag·dt.
float DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    // For drag 1 and dt 0.02 this is 1 - 1.02^-50, about 0.63; Bullet then scales velocity by (1 -
    // 0.63)^0.02 per step, which is 1/1.02 again.
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

bool Near(const btTransform& a, const btTransform& b) {
    // Squared lengths are compared with the squared slack, which saves the square roots. The same
    // slack serves for the origin and for each row of the rotation.
    if ((a.getOrigin() - b.getOrigin()).length2() > k_childSlack * k_childSlack) return false;
    for (int i = 0; i < 3; ++i)
        if ((a.getBasis()[i] - b.getBasis()[i]).length2() > k_childSlack * k_childSlack) return false;
    return true;
}

}  // namespace

void StepWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void StepWorld::StepAsleep(btScalar timeStep, bool hasBodies) {
    // Without bodies the world is only ever collided, never stepped.
    if (hasBodies) {
        // These are the time fields Bullet's own stepSimulation sets when it runs without
        // substeps. A step of zero length ends before the broad phase, since Bullet would simulate
        // nothing then either.
        m_fixedTimeStep = 0;
        m_localTime = m_latencyMotionStateInterpolation ? 0 : timeStep;
        if (btFuzzyZero(timeStep)) return;
        btDispatcherInfo& info = getDispatchInfo();
        info.m_timeStep = timeStep;
        info.m_stepCount = 0;
        info.m_debugDraw = getDebugDrawer();
        getSolverInfo().m_timeStep = timeStep;
    }
    // The broad phase tidies its trees and pairs a little every step, moved or not; the pairs it finds
    // here have two inactive sides, which Bullet's dispatcher would pass over.
    getBroadphase()->calculateOverlappingPairs(getDispatcher());
}

// The world is built from the members declared before it in the class, and is destroyed before
// them, so their order in the header matters.
BulletBinding::BulletBinding(Listener& listener)
    : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config), m_listener(listener) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_filter);
    // Static objects only change when synced, which updates their boxes itself.
    world.setForceUpdateAllAabbs(false);
}

BulletBinding::~BulletBinding() = default;

// Shapes are shared by mesh address: the first collider of a mesh pays for building the tree,
// later ones get the same pointer. The binding owns the shape until it is destroyed, so a collider
// must not delete it.
btBvhTriangleMeshShape* BulletBinding::MeshShapeFor(const PrimitiveMesh& mesh) {
    for (auto& m : m_meshes)
        if (m->mesh == &mesh) return m->shape.get();
    static_assert(sizeof(Vector3) == 3 * sizeof(btScalar));
    auto m = std::make_unique<MeshShape>();
    m->mesh = &mesh;
    m->indices.assign(mesh.indices.begin(), mesh.indices.end());
    // Indices are copied into ints, but vertices are read in place, so the mesh must outlive this
    // entry and keep its vertex storage where it is. The stride relies on the assertion above.
    m->arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh.triangleCount()), m->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mesh.vertices.size()), const_cast<btScalar*>(&mesh.vertices[0].x),
        static_cast<int>(sizeof(Vector3)));
    m->shape = std::make_unique<btBvhTriangleMeshShape>(m->arrays.get(), true);
    m_meshes.push_back(std::move(m));
    return m_meshes.back()->shape.get();
}

Rigidbody* BulletBinding::FindBody(const Collider& c) {
    // The search starts at the collider's own object, so a body there wins over one on a parent.
    // Bodies that are not in the world are passed over and the climb goes on.
    for (const SceneObject* o = &c.sceneObject(); o; o = o->parentObject())
        for (auto& comp : o->components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->inWorld()) return b;
    return nullptr;
}

btTransform BulletBinding::BodyFrame(const Rigidbody& b) {
    const Vector3 pos = b.transform().position();
    const Quaternion rot = b.transform().rotation();
    // Bullet puts a body's origin at its centre of mass. With the Transform at (5,0,0), no
    // rotation and comLocal (0,1,0), the frame sits at (5,1,0); WriteBack undoes this shift.
    return btTransform(ToBt(rot), ToBt(pos + rot * b.binding().comLocal));
}

int BulletBinding::RoleOf(const Collider& c, const Rigidbody* body) {
    // Reads the binding and not the live fields, so builtTrigger, controller and the body's
    // appliedKinematic must be set before this is called.
    int role = c.binding().builtTrigger ? k_roleTrigger : 0;
    if (body || c.binding().controller) role |= k_roleMoving;
    if (body && !body->binding().appliedKinematic) role |= k_roleDynamic;
    return role;
}

bool BulletBinding::FieldsChanged(const Collider& c) {
    return c.actsAsTrigger() != c.binding().builtTrigger || !(c.shapeDesc() == c.binding().builtDesc);
}

void BulletBinding::Remember(Collider& c) {
    ColliderBinding& cb = c.binding();
    const std::span<const std::byte> fields = c.plainShapeFields();
    if (fields.empty() || fields.size() > cb.known.size()) {
        // Size zero makes SurelyUnchanged answer false, which sends the caller to the full
        // comparison in FieldsChanged.
        cb.knownSize = 0;
        return;
    }
    std::memcpy(cb.known.data(), fields.data(), fields.size());
    // Points into the collider itself: SurelyUnchanged later compares the live bytes there with
    // the copy taken here, so the collider must stay at this address.
    cb.knownAt = fields.data();
    cb.knownSize = static_cast<uint8_t>(fields.size());
    cb.knownTrigger = c.isTrigger;
}

bool BulletBinding::ScaleChanged(const Collider& c) { return !(c.transform().lossyScale() == c.binding().builtScale); }

void BulletBinding::Bind(Collider& c) {
    Stir();
    ColliderBinding& cb = c.binding();
    const WorldShape ws = c.worldShape();
    // The built values come first because FieldsChanged, RoleOf and the branches below read them.
    cb.builtDesc = c.shapeDesc();
    cb.builtScale = c.transform().lossyScale();
    cb.builtTrigger = c.actsAsTrigger();
    // (A field that is not a number never equals itself: such a collider is rebuilt at every step, as before.)
    if (FieldsChanged(c)) cb.knownSize = 0;
    else Remember(c);
    cb.controller = dynamic_cast<const CharacterController*>(&c) != nullptr;
    cb.listenStamp = 0;
    m_listener.Bound(c);
    m_listener.PairsDropped(c);
    cb.shape = MakeShape(ws, *this);
    Rigidbody* body = cb.controller ? nullptr : FindBody(c);
    cb.body = body;
    // A trigger cannot be a child, because the no-response flag belongs to a whole collision
    // object; a triangle mesh cannot either, because Bullet's BVH mesh shape is meant for objects
    // that don't move dynamically. Both become kinematic followers of the body instead.
    if (body && !cb.builtTrigger && ws.kind != ShapeKind::Mesh) {
        AddChild(*body, c);
        return;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(cb.shape.get());
    o->setWorldTransform(ShapePose(ws));
    o->setInterpolationWorldTransform(ShapePose(ws));
    o->setUserPointer(&c);
    o->setUserIndex(k_kindCollider);
    // Set before the object enters the world, because PairFilter decides from this role and
    // ignores the group and mask passed below.
    o->setUserIndex2(RoleOf(c, body));
    o->setFriction(k_friction);
    int flags = o->getCollisionFlags();
    if (body || cb.controller) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o->setActivationState(DISABLE_DEACTIVATION);
        // Must stay balanced with the decrements in Unbind and Release, which recognise a mover by
        // its kinematic flag. While the count is above zero, WriteBack never reports the world as
        // all asleep.
        ++m_movers;
    } else {
        // Asleep like Bullet's own static bodies: their pairs with sleeping bodies are not recomputed.
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o->setActivationState(ISLAND_SLEEPING);
    }
    if (cb.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    world.addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    cb.object = std::move(o);
    if (body) body->binding().followers.push_back(&c);
}

void BulletBinding::Unbind(Collider& c) {
    Stir();
    ColliderBinding& cb = c.binding();
    if (cb.object) {
        if (cb.object->isKinematicObject()) --m_movers;
        world.removeCollisionObject(cb.object.get());
        if (cb.body) std::erase(cb.body->binding().followers, &c);
        cb.object.reset();
    } else if (cb.body && cb.childIndex >= 0) {
        // Comes before the shape is freed: a lone child's shape may be the body's own shape, and
        // RemoveChild makes the body switch to another one first.
        RemoveChild(*cb.body, c);
    }
    cb.shape.reset();
    cb.body = nullptr;
    cb.childIndex = -1;
}

void BulletBinding::Rebind(Collider& c) {
    Unbind(c);
    Bind(c);
}

// Unlike Unbind, this leaves the body's compound and follower list as they are and tells the
// listener nothing; Release of the body drops both lists whole.
void BulletBinding::Release(Collider& c) {
    Stir();
    ColliderBinding& cb = c.binding();
    if (cb.object) {
        if (cb.object->isKinematicObject()) --m_movers;
        world.removeCollisionObject(cb.object.get());
    }
    cb.object.reset();
    cb.shape.reset();
    cb.body = nullptr;
    cb.childIndex = -1;
    cb.worldIndex = -1;
}

void BulletBinding::Release(Rigidbody& b) {
    Stir();
    BodyBinding& bb = b.binding();
    // The body leaves the world before it is destroyed, and the compound it may be using goes
    // after it.
    world.removeRigidBody(bb.body.get());
    bb.body.reset();
    bb.compound.reset();
    bb.children.clear();
    bb.followers.clear();
    bb.worldIndex = -1;
}

void BulletBinding::DroppedPairsOf(Rigidbody& b) {
    Stir();
    // Followers are left out because they have their own Bullet objects, whose pairs don't depend
    // on the body's shape.
    for (Collider* c : b.binding().children) m_listener.PairsDropped(*c);
}

void BulletBinding::AddChild(Rigidbody& b, Collider& c) {
    BodyBinding& bb = b.binding();
    // The count before adding is the new child's index, which keeps bb.children and the compound's
    // children in the same order. The identity pose is a placeholder that RefreshBody replaces.
    c.binding().childIndex = bb.compound->getNumChildShapes();
    bb.compound->addChildShape(btTransform::getIdentity(), c.binding().shape.get());
    bb.children.push_back(&c);
    RefreshBody(b);
}

void BulletBinding::RemoveChild(Rigidbody& b, Collider& c) {
    BodyBinding& bb = b.binding();
    const int i = c.binding().childIndex;
    // Bullet moves the last child into the freed slot; the list follows.
    bb.compound->removeChildShapeByIndex(i);
    // Removing A from [A, B, C] leaves [C, B], with C's index now 0. If the removed collider is
    // itself the last, these lines write it onto itself, so its own index is reset to -1 only
    // afterwards.
    bb.children[static_cast<size_t>(i)] = bb.children.back();
    bb.children[static_cast<size_t>(i)]->binding().childIndex = i;
    bb.children.pop_back();
    c.binding().childIndex = -1;
    RefreshBody(b);
}

// After its set of children changed: centre of mass, child places, mass properties, broad-phase box.
void BulletBinding::RefreshBody(Rigidbody& b) {
    BodyBinding& bb = b.binding();
    const Vector3 pos = b.transform().position();
    const Quaternion inv = Quaternion::Inverse(b.transform().rotation());
    float total = 0;
    Vector3 sum;
    for (Collider* c : bb.children) {
        const WorldShape ws = c->worldShape();
        const float v = Volume(ws);
        total += v;
        // Weights each position by volume, in the body's rotated but unscaled frame. Volumes 1 at
        // x = 0 and 3 at x = 4 give 12 / 4, a centre at x = 3.
        sum += (inv * (ws.position - pos)) * v;
    }
    bb.comLocal = total > 0 ? sum / total : Vector3::zero();
    // Has to follow the new comLocal, since the frame is centred on it. When that centre shifts,
    // each child's place relative to it shifts too, so all of them are set again.
    const btTransform frame = BodyFrame(b);
    for (size_t i = 0; i < bb.children.size(); ++i)
        bb.compound->updateChildTransform(static_cast<int>(i),
                                          frame.inverseTimes(ShapePose(bb.children[i]->worldShape())), false);
    // The loop passes false to put off this recalculation until all children are placed. ApplyMass
    // needs the result, as Bullet takes a compound's inertia from its bounding box.
    bb.compound->recalculateLocalAabb();
    btRigidBody& body = *bb.body;
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    ChooseShape(b);
    ApplyMass(b);
    world.updateSingleAabb(&body);
    // Cached contacts and algorithms were made for the old set of children, so they are thrown
    // away, and the listener hears of it to stop trusting the old pairs.
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &dispatcher);
    DroppedPairsOf(b);
    Wake(body);
}

// One collider at the body's own origin is the body's shape itself; anything else goes through the
// compound (which costs a level of indirection and allocations per new pair).
void BulletBinding::ChooseShape(Rigidbody& b) {
    BodyBinding& bb = b.binding();
    btCollisionShape* use = bb.compound.get();
    // The child's place is measured from the centre of mass, which RefreshBody puts at a lone
    // child's position if it has volume. An offset from the Transform's origin therefore need not
    // force the compound.
    if (bb.children.size() == 1 && Near(bb.compound->getChildTransform(0), btTransform::getIdentity()))
        use = bb.children[0]->binding().shape.get();
    btRigidBody& body = *bb.body;
    // Leaving early keeps the existing pairs and their contacts when the choice stays the same.
    if (body.getCollisionShape() == use) return;
    body.setCollisionShape(use);
    world.updateSingleAabb(&body);
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(body.getBroadphaseHandle(), &dispatcher);
    DroppedPairsOf(b);
}

void BulletBinding::ApplyMass(Rigidbody& b) {
    BodyBinding& bb = b.binding();
    btRigidBody& body = *bb.body;
    // Recorded for kinematic bodies too, or ParamsChanged would report a difference at each step.
    bb.appliedMass = b.mass;
    bb.massDirty = false;
    if (bb.appliedKinematic) {
        // Zero mass means immovable to Bullet, so contacts cannot push a kinematic body. For the
        // same reason a dynamic body's mass is kept at 1e-6 or more below.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.updateInertiaTensor();
        return;
    }
    const float mass = std::max(b.mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (bb.children.size() == 1) bb.children[0]->binding().shape->calculateLocalInertia(mass, inertia);
    else if (!bb.children.empty()) bb.compound->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (mass / 6);  // a unit cube's, for a body without colliders
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
}

void BulletBinding::SetKinematic(Rigidbody& b) {
    Stir();
    BodyBinding& bb = b.binding();
    btRigidBody& body = *bb.body;
    // The body is taken out and added again because Bullet sorts bodies and filters pairs when
    // they join; flags, role and mass all change in between.
    world.removeRigidBody(&body);
    DroppedPairsOf(b);
    bb.appliedKinematic = b.isKinematic;
    int flags = body.getCollisionFlags();
    if (b.isKinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // The plain setActivationState cannot leave DISABLE_DEACTIVATION, so the state has to be
        // forced for the body to be able to sleep again.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    body.setUserIndex2(k_roleMoving | (b.isKinematic ? 0 : k_roleDynamic));
    ApplyMass(b);
    world.addRigidBody(&body);
    ApplyGravity(b);
    // A copy, because Rebind erases each collider from the body's follower list and appends it
    // again while this loop runs.
    std::vector<Collider*> followers = bb.followers;  // their roles change with the body's
    for (Collider* c : followers) Rebind(*c);
}

void BulletBinding::ApplyGravity(Rigidbody& b) {
    BodyBinding& bb = b.binding();
    btRigidBody& body = *bb.body;
    bb.appliedGravity = b.useGravity;
    if (b.useGravity) {
        // The flag matters beyond this call: it tells Bullet whether to give the body the world's
        // gravity when the body is added or the world's gravity changes.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void BulletBinding::ApplyWorldGravity(Vector3 gravity) { world.setGravity(ToBt(gravity)); }

void BulletBinding::ApplyBodyParams(Rigidbody& b, float dt) {
    BodyBinding& bb = b.binding();
    btRigidBody& body = *bb.body;
    // Goes first because it applies mass and gravity itself, so the two checks after it then find
    // nothing left to do.
    if (b.isKinematic != bb.appliedKinematic) SetKinematic(b);
    if (bb.massDirty || b.mass != bb.appliedMass) ApplyMass(b);
    if (b.useGravity != bb.appliedGravity) ApplyGravity(b);
    // dt is compared as well, because the damping value is derived from it.
    if (b.drag != bb.appliedDrag || b.angularDrag != bb.appliedAngularDrag || dt != bb.appliedDt) {
        body.setDamping(DampingFor(b.drag, dt), DampingFor(b.angularDrag, dt));
        bb.appliedDrag = b.drag;
        bb.appliedAngularDrag = b.angularDrag;
        bb.appliedDt = dt;
    }
    if (b.freezeRotation != bb.appliedFreeze) {
        bb.appliedFreeze = b.freezeRotation;
        body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
        if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    }
    if (bb.hasMovePosition || bb.hasMoveRotation) {
        // A half of the pose that was not asked for comes from the Transform. The move flags stay
        // set until WriteBack, which uses them to write the new pose back.
        const Quaternion rot = bb.hasMoveRotation ? bb.moveRotation : b.transform().rotation();
        const Vector3 pos = bb.hasMovePosition ? bb.movePosition : b.transform().position();
        const btTransform frame(ToBt(rot), ToBt(pos + rot * bb.comLocal));
        body.setWorldTransform(frame);
        // A kinematic body keeps where it was, so the step gives it the velocity of the move.
        if (!bb.appliedKinematic) body.setInterpolationWorldTransform(frame);
        world.updateSingleAabb(&body);
        Wake(body);
    }
}

void BulletBinding::AddBody(Rigidbody& b, float dt) {
    Stir();
    BodyBinding& bb = b.binding();
    // The body starts with no children; colliders enter through AddChild when they are bound, and
    // each one refreshes centre of mass, shape and inertia.
    bb.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-6f), nullptr, bb.compound.get());
    info.m_friction = k_friction;
    info.m_linearSleepingThreshold = k_sleepLinear;
    info.m_angularSleepingThreshold = k_sleepAngular;
    bb.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *bb.body;
    body.setUserPointer(&b);
    body.setUserIndex(k_kindBody);
    bb.comLocal = Vector3::zero();
    bb.asleep = bb.sleptTwice = false;
    body.setUserIndex3(0);
    body.setWorldTransform(BodyFrame(b));
    body.setInterpolationWorldTransform(body.getWorldTransform());
    bb.appliedKinematic = b.isKinematic;
    if (b.isKinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    body.setUserIndex2(k_roleMoving | (b.isKinematic ? 0 : k_roleDynamic));
    ApplyMass(b);
    world.addRigidBody(&body);
    ApplyGravity(b);
    // Values unlike the real ones make ApplyBodyParams see a difference and set the damping on its
    // first run.
    bb.appliedDrag = bb.appliedAngularDrag = bb.appliedDt = -1;
    bb.appliedFreeze = false;
    ApplyBodyParams(b, dt);
    if (!b.isKinematic) {
        // Restores what RemoveBody saved, so a body that leaves and rejoins the world goes on at
        // its old speed.
        body.setLinearVelocity(ToBt(bb.velocity));
        body.setAngularVelocity(ToBt(bb.angularVelocity));
    }
    bb.syncedVersion = b.transform().worldVersion();
}

std::vector<Collider*> BulletBinding::RemoveBody(Rigidbody& b) {
    Stir();
    BodyBinding& bb = b.binding();
    btRigidBody& body = *bb.body;
    bb.velocity = FromBt(body.getLinearVelocity());
    bb.angularVelocity = FromBt(body.getAngularVelocity());
    // Takes nothing out of Bullet yet; Release does that. The result is a copy, since rebinding
    // these colliders edits both of the lists it is made from.
    std::vector<Collider*> moving = bb.children;
    moving.insert(moving.end(), bb.followers.begin(), bb.followers.end());
    return moving;
}

void BulletBinding::TeleportBody(Rigidbody& b, uint64_t version) {
    BodyBinding& bb = b.binding();
    bb.syncedVersion = version;
    const btTransform frame = BodyFrame(b);
    btRigidBody& body = *bb.body;
    body.setWorldTransform(frame);
    // Moving the interpolation pose along means the jump gives a kinematic body no velocity, in
    // contrast to a move made in ApplyBodyParams.
    body.setInterpolationWorldTransform(frame);
    world.updateSingleAabb(&body);
    Wake(body);
}

bool BulletBinding::Place(Collider& c) {
    ColliderBinding& cb = c.binding();
    const btTransform pose = ShapePose(c.worldShape());
    if (btCollisionObject* o = cb.object.get()) {
        o->setWorldTransform(pose);
        o->setInterpolationWorldTransform(pose);
        world.updateSingleAabb(o);
        // True for a collider with neither body nor controller. Followers and controllers are
        // kinematic and stay active, so they don't ask for this waking.
        return !cb.body && !cb.controller;
    }
    Rigidbody& b = *cb.body;
    BodyBinding& bb = b.binding();
    // Relative to Bullet's frame at the centre of mass, not to the Transform. Changes within the
    // slack are ignored, so rounding from WriteBack doesn't cause updates; larger ones move the
    // child but leave comLocal and mass alone.
    const btTransform local = bb.body->getWorldTransform().inverseTimes(pose);
    if (Near(bb.compound->getChildTransform(cb.childIndex), local)) return false;
    bb.compound->updateChildTransform(cb.childIndex, local, true);
    ChooseShape(b);
    world.updateSingleAabb(bb.body.get());
    return false;
}

void BulletBinding::Wake(btRigidBody& body) {
    body.activate(true);
    Stir();
}

void BulletBinding::WriteBack(std::span<Rigidbody* const> bodies) {
    bool allAsleep = m_stepsAsleep && m_movers == 0;
    for (Rigidbody* b : bodies) {
        BodyBinding& bb = b->binding();
        btRigidBody& body = *bb.body;
        const bool moved = bb.hasMovePosition || bb.hasMoveRotation;
        bb.hasMovePosition = bb.hasMoveRotation = false;
        const bool asleep = !body.isActive();
        // Reads the previous step's value before it is overwritten. A body that falls asleep in
        // step 10 has sleptTwice false after it, and true after step 11 if it still sleeps.
        bb.sleptTwice = bb.asleep && asleep;
        bb.asleep = asleep;
        body.setUserIndex3(bb.sleptTwice ? 1 : 0);  // read by the pair table from the Bullet object
        allAsleep &= bb.sleptTwice;
        // Sleeping bodies and kinematic ones that were not asked to move already agree with their
        // Transform, so it isn't written.
        if (!moved && (bb.appliedKinematic || !body.isActive())) continue;
        const btTransform& f = body.getWorldTransform();
        const Quaternion rot = FromBt(f.getRotation());
        b->transform().SetPositionAndRotation(FromBt(f.getOrigin()) - rot * bb.comLocal, rot);
        // Takes over the version this write has just produced, so the body's own motion isn't
        // mistaken for a Transform change made from outside.
        bb.syncedVersion = b->transform().worldVersion();
    }
    m_allAsleep = allAsleep;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const Rigidbody* ba = BodyOf(a);
    // Parts of one body never meet each other, such as a trigger follower and the solid children
    // beside it.
    if (ba && ba == BodyOf(b)) return false;
    const int roles = a->getUserIndex2() | b->getUserIndex2();
    // One moving side is enough for a trigger, so a kinematic body sets off a static trigger,
    // while two static colliders make no pair. Solid pairs need a dynamic side: a kinematic body
    // against a static floor is dropped.
    if (roles & k_roleTrigger) return (roles & k_roleMoving) != 0;
    return (roles & k_roleDynamic) != 0;
}

}  // namespace engine::detail
