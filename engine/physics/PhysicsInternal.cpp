#include "engine/physics/PhysicsInternal.h"

#include "engine/core/SceneObject.h"

#include <cmath>
#include <cstring>
#include <new>

namespace engine::detail {

namespace {

// Rounds box edges a little, which keeps GJK well-behaved, without changing the box's outer size.
constexpr float k_boxMargin = 0.01f;
// How far from the threshold a core distance computed here must lie to stand for GJK's answer: GJK
// stops within 1e-4 of the distance (relative) and calls cores closer than 1e-4 touching; these are
// ten times that and more, plus float rounding of the poses, which grows with the coordinates (16 ulps).
constexpr double k_decideSlack = 1e-3;
constexpr double k_decideRelative = 1e-3;
constexpr double k_decideRounding = 2e-6;

float BoxMargin(Vector3 half) {
    const float smallest = std::min({half.x, half.y, half.z});
    return std::max(0.0f, std::min(k_boxMargin, smallest * 0.5f));
}

void ConstructShape(const WorldShape& s, BulletBinding& w, void* at, btCollisionShape*& out) {
    switch (s.kind) {
    case ShapeKind::Box: {
        auto* box = new (at) btBoxShape(ToBt(s.halfExtents));
        box->setMargin(BoxMargin(s.halfExtents));
        out = box;
        return;
    }
    case ShapeKind::Sphere: out = new (at) btSphereShape(s.radius); return;
    case ShapeKind::Capsule:
        if (s.axis == 0) out = new (at) btCapsuleShapeX(s.radius, 2 * s.halfSegment);
        else if (s.axis == 2) out = new (at) btCapsuleShapeZ(s.radius, 2 * s.halfSegment);
        else out = new (at) btCapsuleShape(s.radius, 2 * s.halfSegment);
        return;
    case ShapeKind::Mesh:
        if (s.mesh) out = new (at) btScaledBvhTriangleMeshShape(w.MeshShapeFor(*s.mesh), ToBt(s.scale));
        else out = new (at) btEmptyShape();
        return;
    }
}

// The triangles of a concave shape near a convex one, each tested on its own.
struct NearestTriangle : btTriangleCallback {
    const btConvexShape& convex;
    btTransform convexInMesh;
    ClosestPoints best;
    NearestTriangle(const btConvexShape& c, const btTransform& t) : convex(c), convexInMesh(t) {}
    void processTriangle(btVector3* tri, int, int) override {
        btTriangleShape triangle(tri[0], tri[1], tri[2]);
        triangle.setMargin(0);
        ClosestPoints d = Distance(convex, convexInMesh, triangle, btTransform::getIdentity());
        if (d.valid && (!best.valid || d.distance < best.distance)) best = d;
    }
};

ClosestPoints ConvexDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                             const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    ClosestPoints r;
    r.valid = out.m_hasResult;
    r.distance = out.m_distance;
    r.normalOnB = out.m_normalOnBInWorld;
    r.pointOnB = out.m_pointInWorld;
    return r;
}

// What GJK sees of a shape without its margin: a point (sphere), a segment (capsule) or a sharp box.
struct Core {
    enum Kind { Point, Segment, Box } kind = Point;
    btVector3 a{0, 0, 0}, b{0, 0, 0};  // the point, or the segment's ends, in the world
    btVector3 half{0, 0, 0};           // a box's, less its rounding
    const btTransform* pose = nullptr;  // a box's
    btScalar margin = 0;
};

bool CoreOf(const btConvexShape& s, const btTransform& t, Core& c) {
    c.margin = s.getMarginNonVirtual();
    switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        c.kind = Core::Point;
        c.a = c.b = t.getOrigin();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(s);
        // Otherwise its core is not the bare segment.
        if (c.margin != cap.getRadius() || cap.getLocalScalingNV() != btVector3(1, 1, 1)) return false;
        const btVector3 axis = t.getBasis().getColumn(cap.getUpAxis()) * cap.getHalfHeight();
        c.kind = Core::Segment;
        c.a = t.getOrigin() + axis;
        c.b = t.getOrigin() - axis;
        return true;
    }
    case BOX_SHAPE_PROXYTYPE:
        c.kind = Core::Box;
        c.half = static_cast<const btBoxShape&>(s).getHalfExtentsWithoutMargin();
        c.pose = &t;
        return true;
    default: return false;
    }
}

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Closest distance between segments [p0, p1] and [q0, q1] (either may be a point).
double SegmentSegment(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1) {
    const double d1[3] = {double(p1.x()) - p0.x(), double(p1.y()) - p0.y(), double(p1.z()) - p0.z()};
    const double d2[3] = {double(q1.x()) - q0.x(), double(q1.y()) - q0.y(), double(q1.z()) - q0.z()};
    const double r[3] = {double(p0.x()) - q0.x(), double(p0.y()) - q0.y(), double(p0.z()) - q0.z()};
    const auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    double s = 0, t = 0;
    if (a <= 1e-18 && e <= 1e-18) {
    } else if (a <= 1e-18) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = dot(d1, r);
        if (e <= 1e-18) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            const double b = dot(d1, d2), denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    return Length(r[0] + d1[0] * s - d2[0] * t, r[1] + d1[1] * s - d2[1] * t, r[2] + d1[2] * s - d2[2] * t);
}

// From a point in a box's own frame to the box.
double PointBox(const btVector3& q, const btVector3& half) {
    double g[3];
    for (int i = 0; i < 3; ++i) g[i] = std::max(0.0, std::abs(double(q[i])) - half[i]);
    return Length(g[0], g[1], g[2]);
}

// Bounds of the distance between a point or segment core and another core: exact but for rounding,
// except segment to box, which is held between the gap of the segment's box to it and the nearest of
// three of its points.
bool CoreDistance(const Core& p, const Core& o, double& lower, double& upper) {
    if (p.kind == Core::Box) return false;
    if (o.kind != Core::Box) {
        lower = upper = SegmentSegment(p.a, p.b, o.a, o.b);
        return true;
    }
    const btVector3 a = o.pose->invXform(p.a), b = o.pose->invXform(p.b);
    upper = std::min(PointBox(a, o.half), PointBox(b, o.half));
    if (p.kind == Core::Point) {
        lower = upper;
        return true;
    }
    const btVector3 d = b - a;
    const btScalar length2 = d.length2();
    if (length2 > 0) upper = std::min(upper, PointBox(a + d * std::clamp(-a.dot(d) / length2, btScalar(0), btScalar(1)), o.half));
    double g[3];
    for (int i = 0; i < 3; ++i)
        g[i] = std::max({0.0, double(std::min(a[i], b[i])) - o.half[i], -double(o.half[i]) - std::max(a[i], b[i])});
    lower = Length(g[0], g[1], g[2]);
    return true;
}

// The answer GJK would give, where the cores' distance is clear of `within` by far more than GJK's
// tolerance and rounding: 1 within, 0 not, -1 too close to call.
int DecideWithin(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                 float within) {
    Core ca, cb;
    double lower = 0, upper = 0;
    if (!CoreOf(a, ta, ca) || !CoreOf(b, tb, cb) || !CoreDistance(ca, cb, lower, upper)) return -1;
    const double margins = double(ca.margin) + cb.margin;
    double extent = 0;
    for (int i = 0; i < 3; ++i)
        extent = std::max({extent, std::abs(double(ta.getOrigin()[i])), std::abs(double(tb.getOrigin()[i]))});
    const double slack = k_decideSlack + k_decideRelative * (upper + margins) + k_decideRounding * extent;
    if (upper - margins <= within - slack) return 1;
    if (lower - margins > within + slack) return 0;
    return -1;
}

// The gap between the box of points pts[0..n) and the box [lo, hi].
double BoxGap(const btVector3* pts, int n, const btVector3& lo, const btVector3& hi) {
    btVector3 pmin = pts[0], pmax = pts[0];
    for (int i = 1; i < n; ++i) {
        pmin.setMin(pts[i]);
        pmax.setMax(pts[i]);
    }
    double g[3];
    for (int i = 0; i < 3; ++i)
        g[i] = std::max({0.0, double(pmin[i]) - hi[i], double(lo[i]) - pmax[i]});
    return Length(g[0], g[1], g[2]);
}

bool ConvexWithin(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                  float within) {
    if (const int decided = DecideWithin(a, ta, b, tb, within); decided >= 0) return decided == 1;
    // GJK on the shapes' cores (a capsule's segment, a sphere's centre, a box less its rounding); their
    // margins are added back. Cores that intersect overlap by at least both margins.
    const float margins = a.getMarginNonVirtual() + b.getMarginNonVirtual();
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, btVector3(0, 0, 0), r)) return r.distance - margins <= within;
    if (r.status == btGjkEpaSolver2::sResults::Penetrating && -margins <= within) return true;
    const ClosestPoints d = ConvexDistance(a, ta, b, tb);
    return d.valid && d.distance <= within;
}

// The first triangle of a concave shape within reach of a convex one ends the search.
struct AnyTriangle : btTriangleCallback {
    const btConvexShape& convex;
    btTransform convexInMesh;
    float within;
    bool found = false;
    AnyTriangle(const btConvexShape& c, const btTransform& t, float w) : convex(c), convexInMesh(t), within(w) {}
    void processTriangle(btVector3* tri, int, int) override {
        if (found) return;
        btTriangleShape triangle(tri[0], tri[1], tri[2]);
        triangle.setMargin(0);
        found = ConvexWithin(convex, convexInMesh, triangle, btTransform::getIdentity(), within);
    }
};

}  // namespace

bool Within(const btConvexShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb,
            float within) {
    if (b.isConvex()) return ConvexWithin(a, ta, static_cast<const btConvexShape&>(b), tb, within);
    if (!b.isConcave()) return false;
    AnyTriangle any(a, tb.inverseTimes(ta), within);
    btVector3 lo, hi;
    a.getAabb(any.convexInMesh, lo, hi);
    static_cast<const btConcaveShape&>(b).processAllTriangles(&any, lo, hi);
    return any.found;
}

bool SweptLowerBound(const btConvexShape& a, const btTransform& ta, const btVector3& motion, const btConvexShape& b,
                     const btTransform& tb, double& lower) {
    Core ca, cb;
    if (!CoreOf(a, ta, ca) || !CoreOf(b, tb, cb) || ca.kind == Core::Box) return false;
    const double margins = double(ca.margin) + cb.margin;
    double upper = 0;
    if (motion.isZero() || ca.kind == Core::Point) {
        // A point swept is a segment.
        if (ca.kind == Core::Point) ca.b = ca.a + motion;
        ca.kind = Core::Segment;
        if (!CoreDistance(ca, cb, lower, upper)) return false;
        lower -= margins;
        return true;
    }
    // A segment swept is a parallelogram, held in the box of its corners (in the other's frame for a box).
    btVector3 corners[4] = {ca.a, ca.b, ca.a + motion, ca.b + motion};
    if (cb.kind == Core::Box) {
        for (btVector3& c : corners) c = cb.pose->invXform(c);
        lower = BoxGap(corners, 4, -cb.half, cb.half);
    } else {
        btVector3 lo = cb.a, hi = cb.a;
        lo.setMin(cb.b);
        hi.setMax(cb.b);
        lower = BoxGap(corners, 4, lo, hi);
    }
    lower -= margins;
    return true;
}

namespace {

void Put(uint32_t*& at, btScalar v) {
    std::memcpy(at, &v, sizeof v);
    ++at;
}
void Put(uint32_t*& at, const btVector3& v) {
    for (int i = 0; i < 3; ++i) Put(at, v[i]);
}
void Put(uint32_t*& at, const btTransform& t) {
    for (int i = 0; i < 3; ++i) Put(at, t.getBasis()[i]);
    Put(at, t.getOrigin());
}
// All that decides a sphere's, a capsule's or a box's support points.
bool PutShape(uint32_t*& at, const btConvexShape& s) {
    const int type = s.getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) return false;
    const auto& shape = static_cast<const btConvexInternalShape&>(s);
    *at++ = static_cast<uint32_t>(type);
    *at++ = type == CAPSULE_SHAPE_PROXYTYPE ? static_cast<uint32_t>(static_cast<const btCapsuleShape&>(s).getUpAxis()) : 0u;
    Put(at, shape.getMarginNonVirtual());
    Put(at, shape.getImplicitShapeDimensions());
    Put(at, shape.getLocalScalingNV());
    return true;
}

}  // namespace

bool ImpactMemo::KeyOf(const btConvexShape& cast, const btTransform& from, const btTransform& to,
                       const btConvexShape& object, const btTransform& pose, btScalar limit, Key& key) {
    uint32_t* at = key.words;
    if (!PutShape(at, cast) || !PutShape(at, object)) return false;
    Put(at, from);
    Put(at, to);
    Put(at, pose);
    Put(at, limit);
    key.count = static_cast<int>(at - key.words);
    return true;
}

void ImpactMemo::Cast(const btConvexShape& cast, const btTransform& from, const btTransform& to,
                      const btConvexShape& object, const btTransform& pose, btScalar limit, Impact& out) {
    Key key;
    Entry* entry = nullptr;
    if (KeyOf(cast, from, to, object, pose, limit, key)) {
        uint32_t h = 2166136261u;
        for (int i = 0; i < key.count; ++i) h = (h ^ key.words[i]) * 16777619u;
        if (!m_entries) m_entries = std::make_unique<Entry[]>(k_entries);
        entry = &m_entries[(h ^ (h >> 15)) % k_entries];
        if (entry->key.count == key.count &&
            std::memcmp(entry->key.words, key.words, sizeof(uint32_t) * static_cast<size_t>(key.count)) == 0) {
            out = entry->impact;
            return;
        }
    }
    // As Bullet's sweep tests a convex object.
    btConvexCast::CastResult result;
    result.m_allowedPenetration = 0;
    result.m_fraction = limit;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision caster(&cast, &object, &simplex, &epa);
    out.hit = caster.calcTimeOfImpact(from, to, pose, pose, result);
    out.fraction = result.m_fraction;
    out.normal = out.hit ? result.m_normal : btVector3(0, 0, 0);
    out.point = out.hit ? result.m_hitPoint : btVector3(0, 0, 0);
    if (entry) {
        entry->key = key;
        entry->impact = out;
    }
}

bool QueryFilter::Accepts(const Collider& c) const {
    if (&c == ignore) return false;
    if (!(layerMask & (1u << static_cast<unsigned>(c.sceneObject().layer())))) return false;
    return hitTriggers || !c.actsAsTrigger();
}

btTransform ShapeTransform(const Collider& c) {
    const ColliderBinding& cb = c.binding();
    if (const btCollisionObject* o = cb.object.get()) return o->getWorldTransform();
    const BodyBinding& b = cb.body->binding();
    return b.body->getWorldTransform() * b.compound->getChildTransform(cb.childIndex);
}

ClosestPoints Distance(const btConvexShape& a, const btTransform& ta, const btCollisionShape& b, const btTransform& tb) {
    if (b.isConvex()) return ConvexDistance(a, ta, static_cast<const btConvexShape&>(b), tb);
    if (!b.isConcave()) return {};
    // In the mesh's frame, over the triangles that the convex shape's box touches.
    NearestTriangle near(a, tb.inverseTimes(ta));
    btVector3 lo, hi;
    a.getAabb(near.convexInMesh, lo, hi);
    static_cast<const btConcaveShape&>(b).processAllTriangles(&near, lo, hi);
    if (near.best.valid) {
        near.best.normalOnB = tb.getBasis() * near.best.normalOnB;
        near.best.pointOnB = tb * near.best.pointOnB;
    }
    return near.best;
}

bool PointInside(const btCollisionShape& shape, const btTransform& t, const btVector3& p) {
    const btVector3 q = t.invXform(p);
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return std::abs(q.x()) < h.x() && std::abs(q.y()) < h.y() && std::abs(q.z()) < h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape&>(shape).getRadius();
        return q.length2() < r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(shape);
        btVector3 onAxis(0, 0, 0);
        const int axis = cap.getUpAxis();
        onAxis[axis] = std::clamp(q[axis], -cap.getHalfHeight(), cap.getHalfHeight());
        return (q - onAxis).length2() < cap.getRadius() * cap.getRadius();
    }
    default: return false;  // meshes have no inside
    }
}

LocalShape::LocalShape(const WorldShape& s, BulletBinding& w) : pose(ShapePose(s)) {
    ConstructShape(s, w, m_storage, m_shape);
}

LocalShape::~LocalShape() { m_shape->~btCollisionShape(); }

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s, BulletBinding& w) {
    // make_unique goes through the shapes' own aligned operator new, which their delete matches.
    switch (s.kind) {
    case ShapeKind::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        box->setMargin(BoxMargin(s.halfExtents));
        return box;
    }
    case ShapeKind::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule:
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfSegment);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfSegment);
        return std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfSegment);
    case ShapeKind::Mesh:
        if (s.mesh) return std::make_unique<btScaledBvhTriangleMeshShape>(w.MeshShapeFor(*s.mesh), ToBt(s.scale));
        return std::make_unique<btEmptyShape>();
    }
    return std::make_unique<btEmptyShape>();
}

float Volume(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box: return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeKind::Sphere: return 4.0f / 3.0f * Mathf::PI * s.radius * s.radius * s.radius;
    case ShapeKind::Capsule:
        return Mathf::PI * s.radius * s.radius * (2 * s.halfSegment + 4.0f / 3.0f * s.radius);
    case ShapeKind::Mesh: return 0;
    }
    return 0;
}

}  // namespace engine::detail
