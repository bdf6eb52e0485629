#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsInternal.h"

#include <cmath>

namespace engine {

namespace detail {

namespace {

// Deeper than this at the start of a cast counts as overlapping; touching does not, so a cast that starts
// against a surface still stops on it.
constexpr float k_startOverlap = 1e-4f;
// Motion counts as going deeper into a start overlap when it runs against the way out by more than this.
constexpr float k_deeper = 1e-3f;
// How clear of a sweep an object must be to be left out: ten times the distance at which Bullet's sweep
// reports a hit, plus a margin for rounding that grows with the coordinates.
constexpr float k_unreachable = 0.01f;
constexpr float k_unreachableRounding = 1e-5f;

struct RayCallback : btCollisionWorld::RayResultCallback {
    const QueryFilter& filter;
    btVector3 from;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};

    RayCallback(const QueryFilter& f, const btVector3& origin) : filter(f), from(origin) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return IsBody(o) || filter.Accepts(*ColliderOf(o, -1));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const bool body = IsBody(r.m_collisionObject);
        Collider* c = ColliderOf(r.m_collisionObject,
                                 body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || (body && !filter.Accepts(*c))) return m_closestHitFraction;
        if (PointInside(*c->binding().shape, ShapeTransform(*c), from)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const QueryFilter& filter;
    const btConvexShape& shape;
    const btTransform& from;
    btVector3 direction;
    uint32_t stamp;
    Collider* collider = nullptr;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};

    btVector3 startMin, startMax;  // the shape's box where it starts: only what touches it can overlap there
    // The motion as Bullet's sweep takes it, and the box of the shape's core (less its rounding) at the start.
    btVector3 motion{0, 0, 0};
    btVector3 coreMin{0, 0, 0}, coreMax{0, 0, 0};
    bool skipUnreachable = false;
    btVector3 sweep;  // the whole motion

    const btTransform& to;
    ImpactMemo& memo;

    SweepCallback(const QueryFilter& f, const btConvexShape& s, const btTransform& start, const btTransform& end,
                  const btVector3& dir, uint32_t queryStamp, ImpactMemo& impacts)
        : filter(f), shape(s), from(start), direction(dir), stamp(queryStamp), sweep(end.getOrigin() - start.getOrigin()),
          to(end), memo(impacts) {
        s.getAabb(start, startMin, startMax);
        // Only for shapes whose core lies within their box less the margin, cast without turning.
        const int type = s.getShapeType();
        if (f.skipUnreachable && (type == CAPSULE_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) &&
            start.getBasis() == btMatrix3x3::getIdentity() && end.getBasis() == start.getBasis()) {
            skipUnreachable = true;
            motion = end.getOrigin() - start.getOrigin();
            const btScalar m = s.getMargin();
            coreMin = startMin + btVector3(m, m, m);
            coreMax = startMax - btVector3(m, m, m);
        }
    }

    // Bullet asks this once per candidate object: the place to see what the shape already overlaps.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* self = const_cast<SweepCallback*>(this);
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const bool atStart = TestAabbAgainstAabb2(startMin, startMax, proxy->m_aabbMin, proxy->m_aabbMax);
        if (IsBody(o)) {
            if (atStart)
                for (Collider* c : static_cast<const Rigidbody*>(o->getUserPointer())->binding().children)
                    if (filter.Accepts(*c)) self->CheckStart(*c);
            return !Unreachable(*o) && !OutOfReach(*o) && self->Narrow(*o);
        }
        Collider& c = *ColliderOf(o, -1);
        return filter.Accepts(c) && !(atStart && self->CheckStart(c)) && !Unreachable(*o) && !OutOfReach(*o) &&
               self->Narrow(*o);
    }

    // The test Bullet's sweep makes of a convex object, made here through the memo of answers; false when
    // it was (true leaves the object to Bullet).
    bool Narrow(const btCollisionObject& o) {
        const btCollisionShape& s = *o.getCollisionShape();
        if (!s.isConvex()) return true;
        ImpactMemo::Impact impact;
        memo.Cast(shape, from, to, static_cast<const btConvexShape&>(s), o.getWorldTransform(), m_closestHitFraction,
                  impact);
        if (impact.hit && impact.normal.length2() > btScalar(0.0001) && impact.fraction < m_closestHitFraction) {
            btCollisionWorld::LocalConvexResult r(&o, nullptr, impact.normal.normalized(), impact.point, impact.fraction);
            addSingleResult(r, true);
        }
        return false;
    }

    // Bullet's sweep reports a hit only where the two come within a millimetre of each other, and keeps
    // it only when nearer than the nearest so far: an object that stays well clear of the shape over the
    // motion up to that nearest hit could give nothing, and is left out.
    bool OutOfReach(const btCollisionObject& o) const {
        const btCollisionShape& s = *o.getCollisionShape();
        if (!s.isConvex()) return false;
        const btVector3 reach = sweep * m_closestHitFraction;
        double lower = 0;
        if (!SweptLowerBound(shape, from, reach, static_cast<const btConvexShape&>(s), o.getWorldTransform(), lower))
            return false;
        btScalar extent = 0;
        const btVector3 &a = from.getOrigin(), &b = o.getWorldTransform().getOrigin();
        for (int i = 0; i < 3; ++i) extent = std::max({extent, std::abs(a[i]), std::abs(a[i] + reach[i]), std::abs(b[i])});
        return lower > k_unreachable + k_unreachableRounding * extent;
    }

    // Bullet's sweep against a convex object advances from their closest points and reports a hit only
    // where the two come within a millimetre of each other, and none at all when the normal at the start
    // leads away from the motion. So an object wholly behind the cast shape's core along the motion (each
    // point of one less the other then has a positive part along it, and so has that normal), or one the
    // core never comes near as it moves, could only give no hit: it is left out. Both are judged by the
    // object's box, which holds it, with margins well above rounding.
    bool Unreachable(const btCollisionObject& o) const {
        if (!skipUnreachable) return false;
        const btCollisionShape& s = *o.getCollisionShape();
        if (!s.isConvex()) return false;
        btVector3 lo, hi;
        s.getAabb(o.getWorldTransform(), lo, hi);
        btScalar objectFront = 0, coreBack = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar m = motion[i];
            objectFront += m * (m > 0 ? hi[i] : lo[i]);
            coreBack += m * (m > 0 ? coreMin[i] : coreMax[i]);
        }
        const btScalar clear = Clearance(lo, hi);
        if (coreBack - objectFront > motion.length() * clear) return true;
        return CoreDistance(lo, hi, motion) - shape.getMargin() > clear;
    }

    // Whether the cast shape where it starts is sure to be clear of a collider, which it then does not
    // overlap: that takes no GJK.
    bool ClearAtStart(const Collider& c) const {
        if (!skipUnreachable) return false;
        btVector3 lo, hi;
        c.binding().shape->getAabb(ShapeTransform(c), lo, hi);
        return CoreDistance(lo, hi, btVector3(0, 0, 0)) - shape.getMargin() > Clearance(lo, hi);
    }

    btScalar Clearance(const btVector3& lo, const btVector3& hi) const {
        btScalar extent = 0;
        for (int i = 0; i < 3; ++i)
            extent = std::max({extent, std::abs(lo[i]), std::abs(hi[i]), std::abs(coreMin[i]), std::abs(coreMax[i])});
        return k_unreachable + k_unreachableRounding * extent;
    }

    // A lower bound of the distance from the box [lo, hi] to the core swept along `move`, for motion
    // straight up or down or level (others get 0). The core is an upright segment or a point, so in plan
    // it is the small box between coreMin and coreMax.
    double CoreDistance(const btVector3& lo, const btVector3& hi, const btVector3& move) const {
        const double cx = (double(coreMin.x()) + coreMax.x()) / 2, cz = (double(coreMin.z()) + coreMax.z()) / 2;
        const double spread = Length(double(coreMax.x()) - coreMin.x(), double(coreMax.z()) - coreMin.z()) / 2;
        double y0 = coreMin.y(), y1 = coreMax.y(), plan = 0;
        if (move.x() == 0 && move.z() == 0) {
            y0 += std::min(0.0, double(move.y()));
            y1 += std::max(0.0, double(move.y()));
            plan = PointToRect(cx, cz, lo, hi);
        } else if (move.y() == 0) {
            plan = SegmentToRect(cx, cz, move.x(), move.z(), lo, hi);
        } else {
            return 0;
        }
        const double rise = std::max({0.0, double(lo.y()) - y1, y0 - double(hi.y())});
        return Length(std::max(0.0, plan - spread), rise);
    }

    // Plain, not std::hypot: the bound has margins far above what hypot's care for overflow would save.
    static double Length(double a, double b) { return std::sqrt(a * a + b * b); }

    static double PointToRect(double x, double z, const btVector3& lo, const btVector3& hi) {
        const double dx = std::max({0.0, double(lo.x()) - x, x - double(hi.x())});
        const double dz = std::max({0.0, double(lo.z()) - z, z - double(hi.z())});
        return Length(dx, dz);
    }

    // From the segment (x, z) + t (mx, mz), t in [0, 1], to the rectangle [lo, hi] in plan.
    static double SegmentToRect(double x, double z, double mx, double mz, const btVector3& lo, const btVector3& hi) {
        // Crossing it: clip the segment against both slabs.
        double t0 = 0, t1 = 1;
        const double p[2] = {x, z}, d[2] = {mx, mz}, l[2] = {lo.x(), lo.z()}, h[2] = {hi.x(), hi.z()};
        bool crosses = true;
        for (int i = 0; i < 2 && crosses; ++i) {
            if (d[i] == 0) {
                crosses = p[i] >= l[i] && p[i] <= h[i];
                continue;
            }
            double a = (l[i] - p[i]) / d[i], b = (h[i] - p[i]) / d[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            crosses = t0 <= t1;
        }
        if (crosses) return 0;
        double best = std::min(PointToRect(x, z, lo, hi), PointToRect(x + mx, z + mz, lo, hi));
        const double length2 = mx * mx + mz * mz;
        for (int corner = 0; corner < 4; ++corner) {
            const double qx = corner & 1 ? h[0] : l[0], qz = corner & 2 ? h[1] : l[1];
            const double t = std::clamp(((qx - x) * mx + (qz - z) * mz) / length2, 0.0, 1.0);
            best = std::min(best, Length(qx - x - t * mx, qz - z - t * mz));
        }
        return best;
    }

    bool CheckStart(Collider& c) {
        // Most candidates do not overlap the start at all: a yes or no says so. Only a cast that blocks
        // deeper motion needs the way out of those that do.
        if (ClearAtStart(c) || !Within(shape, from, c, -k_startOverlap)) return false;
        if (!filter.blockDeeper) {
            c.binding().startOverlapStamp = stamp;
            return true;
        }
        const ClosestPoints d = Distance(shape, from, c);
        if (!d.valid || d.distance >= -k_startOverlap) return false;
        c.binding().startOverlapStamp = stamp;
        if (filter.blockDeeper && m_closestHitFraction > 0 && d.normalOnB.dot(direction) < -k_deeper) {
            m_closestHitFraction = 0;
            collider = &c;
            normal = d.normalOnB;
            point = d.pointOnB;
        }
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const bool body = IsBody(r.m_hitCollisionObject);
        Collider* c = ColliderOf(r.m_hitCollisionObject,
                                 body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c || c->binding().startOverlapStamp == stamp || (body && !filter.Accepts(*c)))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btBroadphaseAabbCallback {
    const btConvexShape& shape;
    const btTransform& pose;
    const QueryFilter& filter;
    Collider** results;
    int maxResults;
    int count = 0;

    OverlapCallback(const btConvexShape& s, const btTransform& p, const QueryFilter& f, Collider** out, int max)
        : shape(s), pose(p), filter(f), results(out), maxResults(max) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (IsBody(o)) {
            for (Collider* c : static_cast<const Rigidbody*>(o->getUserPointer())->binding().children) Test(*c);
        } else {
            Test(*ColliderOf(o, -1));
        }
        return count < maxResults;
    }

    void Test(Collider& c) {
        if (count >= maxResults || !filter.Accepts(c)) return;
        if (Within(shape, pose, c, 0)) results[count++] = &c;
    }
};

}  // namespace

float ClampCastDistance(PhysicsWorld::Impl& w, Vector3 origin, float maxDistance) {
    btVector3 lo, hi;
    w.bullet.broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 o = ToBt(origin);
    btVector3 reach;
    for (int i = 0; i < 3; ++i) reach[i] = std::max(std::abs(o[i] - lo[i]), std::abs(hi[i] - o[i]));
    return std::min(maxDistance, reach.length() + 1.0f);
}

bool Raycast(PhysicsWorld::Impl& w, Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& f,
             RaycastHit& hit) {
    const float length = ClampCastDistance(w, origin, maxDistance);
    if (!(length > 0)) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
    RayCallback cb(f, from);
    w.bullet.world.rayTest(from, to, cb);
    if (!cb.collider) return false;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + direction * hit.distance;
    hit.normal = FromBt(cb.normal.safeNormalize());
    hit.collider = cb.collider;
    return true;
}

bool Sweep(PhysicsWorld::Impl& w, const btConvexShape& shape, const btTransform& from, Vector3 direction,
           float distance, const QueryFilter& f, RaycastHit& hit) {
    const float length = ClampCastDistance(w, FromBt(from.getOrigin()), distance);
    if (!(length > 0)) return false;
    const btVector3 dir = ToBt(direction);
    const btTransform to(from.getBasis(), from.getOrigin() + dir * length);
    SweepCallback cb(f, shape, from, to, dir, w.NextQueryStamp(), w.impacts);
    w.bullet.world.convexSweepTest(&shape, from, to, cb, 0);
    if (!cb.collider) return false;
    btVector3 n = cb.normal.safeNormalize();
    if (n.dot(dir) > 0) n = -n;  // toward where the shape came from, whichever side Bullet reports
    hit.distance = cb.m_closestHitFraction * length;
    hit.normal = FromBt(n);
    hit.point = FromBt(cb.point);
    hit.collider = cb.collider;
    return true;
}

int Overlap(PhysicsWorld::Impl& w, const btConvexShape& shape, const btTransform& pose, const QueryFilter& f,
            Collider** results, int maxResults) {
    if (!results || maxResults <= 0) return 0;
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    OverlapCallback cb(shape, pose, f, results, maxResults);
    // The broadphase's own aabbTest walks its two trees in this order with a stack it allocates per call.
    struct Leaves : btDbvt::ICollide {
        OverlapCallback& cb;
        explicit Leaves(OverlapCallback& c) : cb(c) {}
        void Process(const btDbvtNode* leaf) override { cb.process(static_cast<const btBroadphaseProxy*>(leaf->data)); }
    } leaves(cb);
    static thread_local btNodeStack stack;
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    for (const btDbvt& tree : w.bullet.broadphase.m_sets) tree.collideTVNoStackAlloc(tree.m_root, bounds, stack, leaves);
    return cb.count;
}

}  // namespace detail

namespace {

using detail::FromBt;
using detail::ToBt;

bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

detail::QueryFilter Filter(uint32_t layerMask, QueryTriggerInteraction q, const Collider* ignore) {
    detail::QueryFilter f;
    f.layerMask = layerMask;
    f.hitTriggers = HitTriggers(q);
    f.ignore = ignore;
    return f;
}

// The world, synced; null when there has never been a collider.
PhysicsWorld::Impl* Ready() {
    PhysicsWorld* w = PhysicsWorld::TryGet();
    if (!w) return nullptr;
    w->SyncTransforms();
    return &w->impl();
}

// A capsule between two sphere centres, standing along Bullet's Y in its own frame.
struct CapsuleQuery {
    btCapsuleShape shape;
    btTransform pose;
    CapsuleQuery(Vector3 p1, Vector3 p2, float radius)
        : shape(std::max(radius, 0.0f), (p2 - p1).magnitude()), pose(btQuaternion::getIdentity(), ToBt((p1 + p2) * 0.5f)) {
        const btVector3 axis = ToBt(p2 - p1);
        if (axis.length2() > 1e-12f) pose.setRotation(shortestArcQuat(btVector3(0, 1, 0), axis.normalized()));
    }
};

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers, const Collider* ignore) {
    const Vector3 dir = direction.normalized();
    PhysicsWorld::Impl* w = Ready();
    if (!w || dir == Vector3::zero() || !(maxDistance > 0)) return false;
    return detail::Raycast(*w, origin, dir, maxDistance, Filter(layerMask, triggers, ignore), hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers, const Collider* ignore) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers, ignore);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask, QueryTriggerInteraction triggers, const Collider* ignore) {
    const Vector3 dir = direction.normalized();
    PhysicsWorld::Impl* w = Ready();
    if (!w || dir == Vector3::zero() || !(maxDistance > 0)) return false;
    btSphereShape sphere(std::max(radius, 0.0f));
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    return detail::Sweep(*w, sphere, from, dir, maxDistance, Filter(layerMask, triggers, ignore), hit);
}

bool Physics::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                          float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                          const Collider* ignore) {
    const Vector3 dir = direction.normalized();
    PhysicsWorld::Impl* w = Ready();
    if (!w || dir == Vector3::zero() || !(maxDistance > 0)) return false;
    const CapsuleQuery q(point1, point2, radius);
    return detail::Sweep(*w, q.shape, q.pose, dir, maxDistance, Filter(layerMask, triggers, ignore), hit);
}

int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, Collider** results, int maxResults,
                                   uint32_t layerMask, QueryTriggerInteraction triggers, const Collider* ignore) {
    PhysicsWorld::Impl* w = Ready();
    if (!w) return 0;
    btSphereShape sphere(std::max(radius, 0.0f));
    const btTransform pose(btQuaternion::getIdentity(), ToBt(center));
    return detail::Overlap(*w, sphere, pose, Filter(layerMask, triggers, ignore), results, maxResults);
}

int Physics::OverlapCapsuleNonAlloc(Vector3 point1, Vector3 point2, float radius, Collider** results, int maxResults,
                                    uint32_t layerMask, QueryTriggerInteraction triggers, const Collider* ignore) {
    PhysicsWorld::Impl* w = Ready();
    if (!w) return 0;
    const CapsuleQuery q(point1, point2, radius);
    return detail::Overlap(*w, q.shape, q.pose, Filter(layerMask, triggers, ignore), results, maxResults);
}

bool Physics::CheckSphere(Vector3 center, float radius, uint32_t layerMask, QueryTriggerInteraction triggers,
                          const Collider* ignore) {
    Collider* one = nullptr;
    return OverlapSphereNonAlloc(center, radius, &one, 1, layerMask, triggers, ignore) > 0;
}

bool Physics::ComputePenetration(const Collider& a, Vector3 posA, Quaternion rotA, const Collider& b, Vector3 posB,
                                 Quaternion rotB, Vector3& direction, float& distance) {
    direction = Vector3::zero();
    distance = 0;
    detail::BulletBinding& w = PhysicsWorld::Get().impl().bullet;
    detail::LocalShape sa(a.worldShapeAt(posA, Quaternion::Normalize(rotA)), w);
    detail::LocalShape sb(b.worldShapeAt(posB, Quaternion::Normalize(rotB)), w);
    detail::LocalShape* convex = &sa;
    detail::LocalShape* other = &sb;
    float sign = 1;
    if (!sa.shape().isConvex()) {
        if (!sb.shape().isConvex()) return false;
        std::swap(convex, other);
        sign = -1;
    }
    const detail::ClosestPoints d = detail::Distance(static_cast<const btConvexShape&>(convex->shape()), convex->pose,
                                                     other->shape(), other->pose);
    if (!d.valid || d.distance >= 0) return false;
    direction = FromBt(d.normalOnB).normalized() * sign;
    distance = -d.distance;
    return true;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->SyncTransforms();
}

}  // namespace engine
