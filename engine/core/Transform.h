#pragma once
// Position, rotation and scale of a scene object, local to its parent, with the world pose derived.

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {

class Transform final : public Component {
public:
    Vector3 localPosition() const { return m_localPosition; }
    Quaternion localRotation() const { return m_localRotation; }
    Vector3 localScale() const { return m_localScale; }
    Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion r);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // Product of the scales up the hierarchy; exact without rotated non-uniform parents.
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion r);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion r);

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(Vector3 eulerDegrees);  // about the local axes
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
    Matrix4x4 localToWorldMatrix() const;

    Transform* parent() const { return m_parent; }
    Transform& root();
    // Re-parenting; with worldPositionStays the world pose is kept, otherwise the local one.
    // A null parent makes it a root object of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return m_children; }
    // Room for `count` children, for objects that others are parented to in play.
    void ReserveChildren(size_t count) { m_children.reserve(count); }
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int i) const { return m_children.at(static_cast<size_t>(i)); }
    Transform* Find(std::string_view path) const;  // "Child/Grandchild"
    bool IsChildOf(const Transform& other) const;  // true for itself too
    int GetSiblingIndex() const;

    // Grows whenever the world pose of this transform changes (also through a parent);
    // colliders compare it to know when to re-sync.
    uint64_t worldVersion() const;
    // Grows whenever any transform changes: unchanged, nothing has moved (physics skips its sync then).
    static uint64_t changeCount();

    // Transforms someone follows (the physics world: those carrying a collider or a body, one watch each)
    // note themselves, the first time their world pose changes after TakeMoved, so that the follower
    // visits what moved and nothing else. TakeMoved swaps the notes into `out`.
    void Watch();
    void Unwatch();
    static void TakeMoved(std::vector<Transform*>& out);

    ~Transform() override;

private:
    friend class SceneObject;
    friend class Runtime;
    // A change of the local position (`position`) or of the local rotation or scale (`rotation`).
    void Changed(bool position, bool rotation);
    void Invalidate(bool position, bool rotation);
    void NoteMoved();
    void UpdateWorld() const {
        UpdateRotation();
        UpdatePosition();
    }
    void UpdateRotation() const;  // world rotation and scale
    void UpdatePosition() const;

    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::one();
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;

    mutable Vector3 m_worldPosition;
    mutable Quaternion m_worldRotation;
    mutable Vector3 m_worldScale = Vector3::one();
    // The world position depends on the local position and on every ancestor; the world rotation and
    // scale only on the local ones and the ancestors' rotations and scales. Kept apart, moving an
    // object leaves the rotations below it valid. A dirty part implies the same part dirty below.
    mutable bool m_dirtyPosition = true;
    mutable bool m_dirtyRotation = true;
    mutable uint64_t m_version = 1;
    uint32_t m_watchers = 0;
    bool m_noted = false;  // in the moved list
};

}  // namespace engine
