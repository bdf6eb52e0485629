/*
 * Places a collider's authored shape in the world and answers geometric questions about it. bounds
 * and ClosestPoint both start from worldShape, which combines the subclass's shapeDesc with the
 * object's current pose and scale, so they follow edited fields and moved objects without waiting
 * for a physics step. The component callbacks tie the collider to PhysicsWorld, which keeps its
 * own state in the collider's binding.
 */
#include "engine/physics/Collider.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

Vector3 Abs(Vector3 v) { return {Mathf::Abs(v.x), Mathf::Abs(v.y), Mathf::Abs(v.z)}; }

Vector3 Axis(int axis) { return axis == 0 ? Vector3::right() : (axis == 2 ? Vector3::forward() : Vector3::up()); }

Vector3 ClosestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment of zero length yields a instead of dividing by zero; spheres rely on this in
    // ClosestPoint.
    const float t = len2 > 0 ? Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2) : 0.0f;
    return a + ab * t;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    // The signs of d1 to d6 tell which corner, edge or face region p lies in, and corners and
    // edges return early. On edge ab, with a at the origin, b = (4,0,0), c = (0,4,0) and p =
    // (1,-1,0), d1 is 4 and d3 is -12, so the fraction is 4/16 and the result (1,0,0).
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

// Defined outside the header, which only forward declares the Bullet types that the unique_ptr
// members must delete.
detail::ColliderBinding::ColliderBinding() = default;
detail::ColliderBinding::~ColliderBinding() = default;

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    if (auto* w = PhysicsWorld::TryGet()) w->Rebuild(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return m_binding.body; }

detail::WorldShape Collider::worldShape() const { return worldShapeAt(transform().position(), transform().rotation()); }

// Position and rotation come from the caller, but scale is still read from the object's transform.
detail::WorldShape Collider::worldShapeAt(Vector3 position, Quaternion rotation) const {
    using detail::ShapeKind;
    const detail::ShapeDesc d = shapeDesc();
    const Vector3 signedScale = transform().lossyScale();
    const Vector3 s = Abs(signedScale);
    detail::WorldShape w;
    w.kind = d.kind;
    w.mesh = d.mesh;
    w.rotation = d.upright ? Quaternion::identity() : rotation;
    // The signed scale carries the centre to the other side of a mirrored object, while sizes
    // below use absolute scale. An upright shape's offset ignores the object's rotation too.
    w.position = position + w.rotation * Vector3::Scale(d.center, signedScale);
    switch (d.kind) {
    case ShapeKind::Box: w.halfExtents = Vector3::Scale(Abs(d.size), s) * 0.5f; break;
    case ShapeKind::Sphere: w.radius = Mathf::Abs(d.size.x) * Mathf::Max(s.x, Mathf::Max(s.y, s.z)); break;
    case ShapeKind::Capsule: {
        const int axis = Mathf::Clamp(static_cast<int>(d.size.z), 0, 2);
        w.axis = axis;
        // The larger scale across the axis widens the capsule, keeping it round. Radius 0.5 and
        // height 2 along Y under scale (1,3,2) give radius 1, height 6 and halfSegment 2.
        w.radius = Mathf::Abs(d.size.x) * Mathf::Max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        // Height is at least two radii, so halfSegment cannot go negative; a short capsule becomes
        // a sphere.
        const float height = Mathf::Max(Mathf::Abs(d.size.y) * s[axis], 2 * w.radius);
        w.halfSegment = height * 0.5f - w.radius;
        break;
    }
    case ShapeKind::Mesh: w.scale = s; break;
    }
    return w;
}

Bounds Collider::bounds() const {
    using detail::ShapeKind;
    const detail::WorldShape w = worldShape();
    // Absolute rotated axes sum to the enclosing box's half size: half extents (2,1,1) turned 90
    // degrees about Y give (1,1,2).
    const Vector3 ax = Abs(w.rotation * Vector3::right()), ay = Abs(w.rotation * Vector3::up()),
                  az = Abs(w.rotation * Vector3::forward());
    Vector3 centre = w.position, extents;
    switch (w.kind) {
    case ShapeKind::Box: extents = ax * w.halfExtents.x + ay * w.halfExtents.y + az * w.halfExtents.z; break;
    case ShapeKind::Sphere: extents = Vector3::one() * w.radius; break;
    case ShapeKind::Capsule:
        extents = Abs(w.rotation * Axis(w.axis)) * w.halfSegment + Vector3::one() * w.radius;
        break;
    case ShapeKind::Mesh:
        if (w.mesh) {
            const Vector3 e = Vector3::Scale(w.mesh->bounds.extents, w.scale);
            // Encloses the mesh's rotated local box, not its vertices, so the result can be larger
            // than the tightest fit.
            centre = w.position + w.rotation * Vector3::Scale(w.mesh->bounds.center, w.scale);
            extents = ax * e.x + ay * e.y + az * e.z;
        }
        break;
    }
    return Bounds(centre, extents * 2.0f);
}

Vector3 Collider::ClosestPoint(Vector3 p) const {
    using detail::ShapeKind;
    const detail::WorldShape w = worldShape();
    switch (w.kind) {
    case ShapeKind::Box: {
        // In the box's own frame clamping each coordinate is enough, and an inside point comes
        // back unchanged.
        const Vector3 local = Quaternion::Inverse(w.rotation) * (p - w.position);
        const Vector3 h = w.halfExtents;
        const Vector3 clamped{Mathf::Clamp(local.x, -h.x, h.x), Mathf::Clamp(local.y, -h.y, h.y),
                              Mathf::Clamp(local.z, -h.z, h.z)};
        return w.position + w.rotation * clamped;
    }
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
        // A sphere keeps halfSegment at 0, so both ends meet at its centre.
        const Vector3 axis = w.rotation * Axis(w.axis) * w.halfSegment;
        const Vector3 q = ClosestOnSegment(w.position - axis, w.position + axis, p);
        const Vector3 d = p - q;
        // Also catches p lying on the segment, where d has no direction to normalize.
        if (d.sqrMagnitude() <= w.radius * w.radius) return p;
        return q + d.normalized() * w.radius;
    }
    case ShapeKind::Mesh: {
        if (!w.mesh) return w.position;
        auto world = [&](uint32_t i) { return w.position + w.rotation * Vector3::Scale(w.mesh->vertices[i], w.scale); };
        Vector3 best = w.position;
        float bestDistance = Mathf::Infinity;
        const auto& idx = w.mesh->indices;
        // Tests each triangle in world space, so the cost grows with the mesh; without a full
        // triangle the result stays w.position.
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const Vector3 q = ClosestOnTriangle(p, world(idx[t]), world(idx[t + 1]), world(idx[t + 2]));
            const float d = (q - p).sqrMagnitude();
            if (d < bestDistance) { bestDistance = d; best = q; }
        }
        return best;
    }
    }
    return p;
}

void Collider::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Collider::OnDisable() {
    // TryGet may return null, in which case there is no world to leave.
    if (auto* w = PhysicsWorld::TryGet()) w->Remove(*this);
}

void Collider::OnDestroy() {
    if (auto* w = PhysicsWorld::TryGet()) w->Forget(*this);
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* Collision::transform() const { return collider ? &collider->transform() : nullptr; }

}  // namespace engine
