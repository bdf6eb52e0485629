#include "engine/physics/PhysicsInternal.h"

#include "engine/core/SceneObject.h"

#include <new>

namespace engine::detail {

namespace {

// Rounds box edges a little, which keeps GJK well-behaved, without changing the box's outer size.
constexpr float k_boxMargin = 0.01f;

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

bool ConvexWithin(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb,
                  float within) {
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
