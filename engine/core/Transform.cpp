/*
 * Derives world poses lazily from local ones. Setters store local values and mark the node and its
 * subtree dirty, and getters resolve upwards through the parents, then cache the result. Each
 * marking also draws a new version and puts watched nodes on a list that the follower collects
 * with TakeMoved. The version counter and that list are shared by all transforms and have no lock,
 * and even const getters write the caches.
 */
#include "engine/core/Transform.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScratchLists.h"

#include <algorithm>

namespace engine {

namespace {
uint64_t g_version = 1;

// An axis divided by zero gives 0 instead of infinity: (6, 4, 5) by (2, 0, 1) is (3, 0, 5).
Vector3 Divide(Vector3 a, Vector3 b) {
    auto d = [](float x, float y) { return y != 0.0f ? x / y : 0.0f; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

namespace {
// Kept with room to spare, so that a frame's notes do not allocate.
std::vector<Transform*>& Moved() {
    static std::vector<Transform*> moved = [] {
        std::vector<Transform*> v;
        v.reserve(1024);
        return v;
    }();
    return moved;
}
}  // namespace

void Transform::NoteMoved() {
    if (m_watchers == 0 || m_noted) return;
    m_noted = true;
    Moved().push_back(this);
}

// Moving a node passes (true, false) down, so rotations below stay valid; rotating or scaling it
// passes (true, true), because the children swing around it.
void Transform::Invalidate(bool position, bool rotation) {
    const bool fresh = (position && !m_dirtyPosition) || (rotation && !m_dirtyRotation);
    // What is dirty already is dirty below too, so a node with nothing new to mark needs no walk.
    if (!fresh) return;
    m_dirtyPosition = m_dirtyPosition || position;
    m_dirtyRotation = m_dirtyRotation || rotation;
    m_version = ++g_version;
    NoteMoved();
    // A child's position depends on all of its parent's pose, its rotation only on the parent's rotation and scale.
    for (Transform* c : m_children) c->Invalidate(true, rotation);
}

// A node that is already dirty has a dirty subtree, so a second set before any read skips the
// walk. It still draws a version and a note, so changeCount() grows with each set.
void Transform::Changed(bool position, bool rotation) {
    if ((position && !m_dirtyPosition) || (rotation && !m_dirtyRotation)) {
        Invalidate(position, rotation);
        return;
    }
    m_version = ++g_version;
    NoteMoved();
}

// A follower places what it starts to watch itself: moves before the first watch need no note.
void Transform::Watch() { ++m_watchers; }

void Transform::Unwatch() {
    // The count is unsigned, so an unmatched call must not take it below 0. A note already in the
    // list stays there until taken.
    if (m_watchers > 0) --m_watchers;
}

// Whoever takes the notes has to read the world poses as well: a node left dirty is passed over by
// Invalidate, so a later move of its ancestor would not note it again.
void Transform::TakeMoved(std::vector<Transform*>& out) {
    std::vector<Transform*>& moved = Moved();
    // Copying replaces the old contents of `out` and leaves the shared list its reserved capacity.
    out.assign(moved.begin(), moved.end());
    moved.clear();
    for (Transform* t : out) t->m_noted = false;
}

Transform::~Transform() {
    // TakeMoved writes through each listed pointer, so a destroyed transform must not stay in the
    // list.
    if (m_noted) std::erase(Moved(), this);
}

// The recursion climbs only as far as the nearest ancestor with a valid rotation. Scale shares the
// flag, so both are refreshed together.
void Transform::UpdateRotation() const {
    if (!m_dirtyRotation) return;
    if (m_parent) {
        m_parent->UpdateRotation();
        m_worldRotation = m_parent->m_worldRotation * m_localRotation;
        m_worldScale = Vector3::Scale(m_parent->m_worldScale, m_localScale);
    } else {
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_dirtyRotation = false;
}

void Transform::UpdatePosition() const {
    if (!m_dirtyPosition) return;
    if (m_parent) {
        m_parent->UpdateRotation();
        m_parent->UpdatePosition();
        // Scale, then rotate, then offset: under an unrotated parent at (10, 0, 0) with scale 2,
        // local (1, 0, 0) lands at (12, 0, 0). The node's own rotation and scale play no part.
        m_worldPosition = m_parent->m_worldPosition + m_parent->m_worldRotation * Vector3::Scale(m_parent->m_worldScale, m_localPosition);
    } else {
        m_worldPosition = m_localPosition;
    }
    m_dirtyPosition = false;
}

uint64_t Transform::changeCount() { return g_version; }

uint64_t Transform::worldVersion() const {
    // Resolving first makes the node clean, so the next change of an ancestor reaches it and
    // raises m_version. Left dirty, it would keep returning the same number.
    UpdateWorld();
    return m_version;
}

void Transform::SetLocalPosition(Vector3 p) { m_localPosition = p; Changed(true, false); }
// Normalising here keeps repeated products, as in Rotate, from drifting off unit length.
void Transform::SetLocalRotation(Quaternion r) { m_localRotation = Quaternion::Normalize(r); Changed(false, true); }
void Transform::SetLocalScale(Vector3 s) { m_localScale = s; Changed(false, true); }

Vector3 Transform::position() const { UpdatePosition(); return m_worldPosition; }
Quaternion Transform::rotation() const { UpdateRotation(); return m_worldRotation; }
Vector3 Transform::lossyScale() const { UpdateRotation(); return m_worldScale; }

void Transform::SetPosition(Vector3 p) {
    if (!m_parent) { SetLocalPosition(p); return; }
    m_parent->UpdateWorld();
    // Undoes the steps of UpdatePosition in reverse order: for the parent at (10, 0, 0) with scale
    // 2, world x 12 gives (12 - 10) / 2 = 1. An axis the parent scales to 0 gets local 0.
    SetLocalPosition(Divide(Quaternion::Inverse(m_parent->m_worldRotation) * (p - m_parent->m_worldPosition), m_parent->m_worldScale));
}

void Transform::SetRotation(Quaternion r) {
    if (!m_parent) { SetLocalRotation(r); return; }
    SetLocalRotation(Quaternion::Inverse(m_parent->rotation()) * r);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
    SetRotation(r);
    SetPosition(p);
}

void Transform::Rotate(Vector3 eulerDegrees) { SetLocalRotation(m_localRotation * Quaternion::Euler(eulerDegrees)); }

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 d = worldTarget - position();
    // A target at the transform's own position gives no direction, so the rotation stays as it is.
    if (d.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(d, worldUp));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    UpdateWorld();
    return m_worldPosition + m_worldRotation * Vector3::Scale(m_worldScale, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    UpdateWorld();
    return Divide(Quaternion::Inverse(m_worldRotation) * (world - m_worldPosition), m_worldScale);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    UpdateWorld();
    return Matrix4x4::TRS(m_worldPosition, m_worldRotation, m_worldScale);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& c = m_parent->m_children;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

// Follows the first child with a matching name at each level and does not back up to try a later
// one of the same name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" and "/A/B" both read as "A/B".
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->m_children)
            if (c->sceneObject().name() == part) { next = c; break; }
        t = next;
    }
    // Still standing on the start means the path held no name at all, which counts as not found.
    return const_cast<Transform*>(t == this ? nullptr : t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // IsChildOf is true for the node itself, so this refuses self-parenting as well as cycles,
    // which would make the upward walks endless.
    if (parent && parent->IsChildOf(*this)) {
        Log::Warning("Cannot parent \"" + sceneObject().name() + "\" under its own descendant");
        return;
    }
    // Has to be read before m_parent changes, since a dirty pose would otherwise be derived from
    // the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);

    // A child lives in its parent's scene.
    SceneObject& self = sceneObject();
    if (parent && parent->sceneObject().m_scene && parent->sceneObject().m_scene != self.m_scene && self.m_scene) {
        Scene* from = self.m_scene;
        Scene* to = parent->sceneObject().m_scene;
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            to->Adopt(from->Take(t->sceneObject()));
            for (Transform* c : t->m_children) stack.push_back(c);
        }
    }

    if (worldPositionStays && parent) {
        parent->UpdateWorld();
        m_localRotation = Quaternion::Normalize(Quaternion::Inverse(parent->m_worldRotation) * wr);
        // World scale 2 under a parent of scale 4 becomes local 0.5.
        m_localScale = Divide(ws, parent->m_worldScale);
        m_localPosition = Divide(Quaternion::Inverse(parent->m_worldRotation) * (wp - parent->m_worldPosition), parent->m_worldScale);
    } else if (worldPositionStays) {
        m_localPosition = wp;
        m_localRotation = wr;
        m_localScale = ws;
    }
    // The local fields were written directly above, so the subtree is marked here, even when the
    // world pose is meant to stay.
    Changed(true, true);

    SceneObject::StructureChanged();
    SceneObject* p = parent ? &parent->sceneObject() : nullptr;
    detail::ScratchLists lists;
    // Without a parent nothing above can switch the object off, so it counts as under an active
    // one.
    self.RecomputeActive(p ? p->m_activeInHierarchy : true, lists.activating(), lists.deactivating());
    if (Runtime* rt = Runtime::TryCurrent()) {
        // Runs last, so that the runtime meets the new parent, scene and pose already in place.
        if (!lists.deactivating().empty()) rt->Deactivate(lists.deactivating());
        if (!lists.activating().empty()) rt->Activate(lists.activating());
    }
}

}  // namespace engine
