#include "engine/physics/CharacterController.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

using detail::ToBt;

constexpr int k_maxSlides = 5;
constexpr float k_tiny = 1e-5f;
// Moves stop this short of contact, so the next cast does not start touching.
constexpr float k_gap = 1e-3f;
// Where the surface probe looks beside a contact: far enough to clear the rounding of box edges.
constexpr float k_probeInset = 0.03f;
constexpr float k_probeRise = 0.05f;
// A contact normal this close to the surface's own normal comes from its face, not from an edge.
constexpr float k_faceCos = 0.9986f;  // about 3 degrees
constexpr float k_upFacing = 1e-3f;
// Surfaces at the slope limit, give or take float noise, count as too steep.
constexpr float k_limitTolerance = 0.01f;  // degrees
constexpr float k_stepTolerance = 1e-3f;

struct Surface {
    Vector3 normal;
    float height;
};

// The overlap checks, casts and probes of a move all stay within the path's length of where it starts:
// the broad phase lists what is there once for all of them, and a cast whose path has nothing listed
// near it is not made (it could meet nothing).
class Nearby {
public:
    Nearby(const CharacterController& c, detail::CandidateBroadphase& broadphase, const detail::WorldShape& ws,
           float path)
        : m_controller(c), m_broadphase(broadphase), m_path(path) {
        Gather(ws);
    }
    ~Nearby() { m_broadphase.Drop(); }
    Nearby(const Nearby&) = delete;
    Nearby& operator=(const Nearby&) = delete;

    // After the capsule was pushed out of what it overlapped, which moved it and dropped the list.
    void Refresh(const detail::WorldShape& ws) {
        if (!m_broadphase.gathered()) Gather(ws);
    }

    // Entries a cast with `filter` leaves out without a test: colliders it does not accept (the
    // controller itself, triggers). A body's entry stands for all its colliders and always counts.
    bool Clear(const btCapsuleShape& shape, Vector3 from, Vector3 to, const detail::QueryFilter& filter) const {
        const float r = shape.getRadius();
        const btVector3 half(r, r + shape.getHalfHeight(), r);
        btVector3 lo = ToBt(from), hi = lo;
        lo.setMin(ToBt(to));
        hi.setMax(ToBt(to));
        const auto ignored = [](const btBroadphaseProxy& proxy, const void* context) {
            const auto* o = static_cast<const btCollisionObject*>(proxy.m_clientObject);
            return !detail::IsBody(o) &&
                   !static_cast<const detail::QueryFilter*>(context)->Accepts(*detail::ColliderOf(o, -1));
        };
        return m_broadphase.Clear(lo - half, hi + half, ignored, &filter);
    }

private:
    // Probes look a little above and below a contact on the capsule's surface.
    static constexpr float k_probeReach = 0.1f;

    void Gather(const detail::WorldShape& ws) {
        const float r = ws.radius + Mathf::Max(m_controller.skinWidth, 0.0f) + m_path + k_probeReach;
        const btVector3 half(r, r + ws.halfSegment, r);
        m_broadphase.Gather(ToBt(ws.position) - half, ToBt(ws.position) + half);
    }

    const CharacterController& m_controller;
    detail::CandidateBroadphase& m_broadphase;
    float m_path;
};

// Casts sweep the capsule grown by the skin width: stopping at contact keeps the skin from everything.
struct Mover {
    PhysicsWorld::Impl& w;
    const btCapsuleShape& shape;
    const detail::QueryFilter& filter;
    const Nearby& nearby;
    float walkableCos;
    uint8_t flags = None;
    bool endedWalkable = false;
    bool landedSteep = false;
    float landingHeight = 0;  // of the walkable surface the down pass ended on

    bool Cast(Vector3 from, Vector3 dir, float distance, RaycastHit& hit) const {
        if (nearby.Clear(shape, from, from + dir * distance, filter)) return false;
        const btTransform t(btQuaternion::getIdentity(), ToBt(from));
        return detail::Sweep(w, shape, t, dir, distance, filter, hit);
    }

    bool Walkable(Vector3 n) const { return n.y > walkableCos; }

    // How far along dir it may go toward a hit, stopping k_gap short of it along the surface's normal.
    static float Travel(const RaycastHit& hit, Vector3 dir, float length) {
        const float facing = Mathf::Max(-Vector3::Dot(dir, hit.normal), 0.05f);
        return Mathf::Clamp(hit.distance - k_gap / facing, 0.0f, length);
    }

    // The surface at a contact, seen from just above it and a little inside: at an edge this is the face
    // beside it, not the rounded contact normal.
    Surface Probe(const RaycastHit& hit) const {
        const Vector3 n = hit.normal;
        if (n.y < 0.17f) return {n, hit.point.y};  // a wall or an overhang: nothing to stand on
        const Vector3 side = Vector3{n.x, 0, n.z}.normalized();
        const float slope = Mathf::Min(Vector3{n.x, 0, n.z}.magnitude() / n.y, 10.0f);
        const float rise = k_probeRise + k_probeInset * slope;
        RaycastHit probe;
        if (detail::Raycast(w, hit.point - side * k_probeInset + Vector3::up() * rise, Vector3::down(), 2 * rise,
                            filter, probe) &&
            probe.collider == hit.collider)
            return {probe.normal, probe.point.y};
        return {n, hit.point.y};
    }

    Vector3 Run(Vector3 start, Vector3 motion, float lift) {
        flags = None;
        endedWalkable = landedSteep = false;
        landingHeight = 0;
        Vector3 p = start;
        const float rise = Mathf::Max(motion.y, 0.0f);
        const float up = rise + lift;
        RaycastHit hit;
        if (up > k_tiny) {
            if (Cast(p, Vector3::up(), up, hit)) {
                const float travel = Travel(hit, Vector3::up(), up);
                if (travel < rise) flags |= Above;
                p.y += travel;
            } else {
                p.y += up;
            }
        }
        const float lifted = Mathf::Max(p.y - start.y - rise, 0.0f);
        Side(p, {motion.x, 0, motion.z});
        const float down = Mathf::Max(-motion.y, 0.0f) + lifted;
        if (down > k_tiny) Down(p, down);
        return p;
    }

    void Side(Vector3& p, Vector3 wanted) {
        Vector3 remaining = wanted;
        Vector3 firstWall;
        for (int i = 0; i < k_maxSlides; ++i) {
            const float length = remaining.magnitude();
            if (length < k_tiny) return;
            const Vector3 dir = remaining / length;
            RaycastHit hit;
            if (!Cast(p, dir, length, hit)) {
                p += remaining;
                return;
            }
            const float travel = Travel(hit, dir, length);
            p += dir * travel;
            const Vector3 rest = dir * (length - travel);
            const Vector3 n = hit.normal;
            if (Walkable(n) && Vector3::Dot(Probe(hit).normal, n) > k_faceCos) {
                remaining = Vector3::ProjectOnPlane(rest, n);  // a slope it may climb
                continue;
            }
            flags |= Sides;
            const Vector3 wall = Vector3{n.x, 0, n.z}.normalized();
            if (wall == Vector3::zero()) {
                remaining = Vector3::ProjectOnPlane(rest, n);
                continue;
            }
            remaining = rest - wall * Vector3::Dot(rest, wall);
            // Two walls pinching it, or sliding back the way it came: it stops.
            if (firstWall != Vector3::zero() && Vector3::Dot(remaining, firstWall) < -k_tiny) return;
            if (firstWall == Vector3::zero()) firstWall = wall;
            if (Vector3::Dot(remaining, wanted) <= 0) return;
        }
    }

    void Down(Vector3& p, float distance) {
        Vector3 remaining{0, -distance, 0};
        for (int i = 0; i < k_maxSlides; ++i) {
            const float length = remaining.magnitude();
            if (length < k_tiny) return;
            const Vector3 dir = remaining / length;
            RaycastHit hit;
            if (!Cast(p, dir, length, hit)) {
                p += remaining;
                return;
            }
            const float travel = Travel(hit, dir, length);
            p += dir * travel;
            const Vector3 n = hit.normal;
            if (n.y > k_upFacing) flags |= Below;
            // A walkable contact stands; a steep one may still be the edge of something walkable.
            const Surface surface = Walkable(n) ? Surface{n, hit.point.y} : Probe(hit);
            if (Walkable(surface.normal)) {
                endedWalkable = true;
                landingHeight = surface.height;
                return;
            }
            // Too steep to stand on: it slides down along the surface.
            flags |= Sides;
            landedSteep = true;
            remaining = Vector3::ProjectOnPlane(dir * (length - travel), n);
            if (remaining.y > -k_tiny) return;
        }
    }
};

// Pushes the capsule out of the solids it overlaps before it moves, as an entity standing still does with
// what it has sunk into: the passes let a capsule move along what it starts inside, so one left inside a
// slab (stood up under it, or a platform moved into it) would otherwise walk on through it. Out far enough
// that the skin clears too. Solids pushing from opposite sides cannot both be left: then it stays put,
// and the moves that follow may only take it out of what it still overlaps.
struct Overlaps {
    static constexpr int k_slots = 8;
    int count = 0;
    Vector3 direction[k_slots];  // the way out of each
    float distance[k_slots] = {};
};

Overlaps FindOverlaps(CharacterController& c, const detail::WorldShape& ws, PhysicsWorld& world,
                      const detail::QueryFilter& filter) {
    const btCapsuleShape shape(ws.radius, 2 * ws.halfSegment);
    const btTransform pose(btQuaternion::getIdentity(), ToBt(ws.position));
    Collider* found[Overlaps::k_slots];
    const int n = detail::Overlap(world.impl(), shape, pose, filter, found, Overlaps::k_slots);
    Overlaps o;
    const Transform& t = c.transform();
    for (int i = 0; i < n; ++i) {
        const Transform& other = found[i]->transform();
        Vector3 direction;
        float distance = 0;
        if (Physics::ComputePenetration(c, t.position(), t.rotation(), *found[i], other.position(), other.rotation(),
                                        direction, distance) &&
            distance > k_tiny) {
            o.direction[o.count] = direction;
            o.distance[o.count++] = distance;
        }
    }
    return o;
}

// `ws` is the capsule's world shape, kept up to date as it is pushed.
Overlaps ResolveOverlaps(CharacterController& c, PhysicsWorld& world, const detail::QueryFilter& filter,
                         detail::WorldShape& ws) {
    constexpr int k_rounds = 3;
    const float skin = Mathf::Max(c.skinWidth, 0.0f);
    Overlaps o = FindOverlaps(c, ws, world, filter);
    for (int round = 0; round < k_rounds && o.count > 0; ++round) {
        Vector3 out;
        for (int i = 0; i < o.count; ++i) {
            for (int j = 0; j < i; ++j)
                if (Vector3::Dot(o.direction[i], o.direction[j]) < -0.5f) return o;  // pinched
            out += o.direction[i] * (o.distance[i] + skin + k_gap);
        }
        Transform& t = c.transform();
        t.SetPosition(t.position() + out);
        world.SyncTransforms();
        ws = c.worldShape();
        o = FindOverlaps(c, ws, world, filter);
    }
    return o;
}

// What is left of a displacement that must not take the capsule deeper into what it overlaps: only the
// part along the one way out, nothing when more than one solid holds it.
Vector3 OutOf(const Overlaps& o, Vector3 displacement) {
    if (o.count == 0) return displacement;
    if (o.count > 1) return Vector3::zero();
    return o.direction[0] * Mathf::Max(Vector3::Dot(displacement, o.direction[0]), 0.0f);
}

}  // namespace

detail::ShapeDesc CharacterController::shapeDesc() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeKind::Capsule;
    d.center = center;
    d.size = {radius, height, 1};
    d.upright = true;
    return d;
}

CollisionFlags CharacterController::Move(Vector3 displacement) {
    if (!inWorld()) return None;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.SyncTransforms();
    if (displacement.magnitude() < minMoveDistance) {
        m_flags = None;
        m_velocity = Vector3::zero();
        return None;
    }
    detail::QueryFilter filter;
    filter.hitTriggers = false;
    filter.ignore = this;
    // Pushed out of overlaps, the path only shortens; a lift adds at most stepOffset up and down.
    const float path = Mathf::Abs(displacement.x) + Mathf::Abs(displacement.y) + Mathf::Abs(displacement.z);
    detail::WorldShape ws = worldShape();
    Nearby nearby(*this, world.impl().bullet.broadphase, ws, path + 2 * Mathf::Max(stepOffset, 0.0f));
    displacement = OutOf(ResolveOverlaps(*this, world, filter, ws), displacement);
    nearby.Refresh(ws);
    filter.blockDeeper = true;
    filter.skipUnreachable = true;
    const float skin = Mathf::Max(skinWidth, 0.0f);
    const btCapsuleShape shape(ws.radius + skin, 2 * ws.halfSegment);
    const float limit = Mathf::Clamp(slopeLimit, 0.0f, 90.0f) - k_limitTolerance;
    Mover mover{world.impl(), shape, filter, nearby, Mathf::Cos(limit * Mathf::Deg2Rad)};

    const Vector3 start = ws.position;
    const bool walking = displacement.x != 0 || displacement.z != 0;
    const float lift = stepOffset > 0 && m_onWalkable && walking && displacement.y <= 0 ? stepOffset : 0.0f;
    Vector3 end = mover.Run(start, displacement, lift);
    if (lift > 0) {
        // The lift lets it reach further over an obstacle than it could on the ground; that only counts
        // as a step when it ends on walkable ground no higher than stepOffset above where it stood.
        const float ground = start.y - ws.halfSegment - ws.radius - skin;
        const bool tooHigh = mover.endedWalkable && mover.landingHeight - ground > stepOffset + k_stepTolerance;
        if (tooHigh || mover.landedSteep) end = mover.Run(start, displacement, 0);
    }

    transform().SetPosition(transform().position() + (end - start));
    world.SyncTransforms();
    m_flags = static_cast<CollisionFlags>(mover.flags);
    m_onWalkable = mover.endedWalkable;
    const float dt = Time::deltaTime();
    m_velocity = dt > 0 ? (end - start) / dt : Vector3::zero();
    return m_flags;
}

}  // namespace engine
