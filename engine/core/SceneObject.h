#pragma once
// A scene object: a transform, components, tag, layer and active flag. Owned by its scene.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

// Layer 2 is ignored by ray casts, as game code expects.
namespace Layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int Water = 4;
constexpr int UI = 5;
constexpr uint32_t AllLayers = 0xFFFFFFFFu;
constexpr uint32_t DefaultRaycastLayers = ~(1u << IgnoreRaycast);
}  // namespace Layers

class SceneObject final : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    Transform& transform() { return *m_transform; }
    const Transform& transform() const { return *m_transform; }
    Scene* scene() const { return m_scene; }

    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer); }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    // Activation creates (first time) and enables components in execution order; deactivation
    // disables them and ends their timed sequences.
    void SetActive(bool active);
    bool destroyQueued() const { return m_destroyQueued; }

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // Self first, then each parent up to the root; only objects active in the hierarchy unless asked.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parentObject())
            if (includeInactive || o->m_activeInHierarchy)
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Self first, then children depth first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : m_transform->children())
            if (auto* t = ch->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        GetComponents<T>(out);
        for (Transform* ch : m_transform->children())
            ch->sceneObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    SceneObject* parentObject() const;

    // Changes whenever what a walk up the hierarchy finds may have changed: a parent set, a component
    // attached or removed, an object activated or deactivated. Caches of such walks compare it.
    static uint64_t structureVersion() { return s_structureVersion; }
    static void StructureChanged() { ++s_structureVersion; }

private:
    friend class Runtime;
    friend class Scene;
    friend class Transform;
    Component& Attach(std::unique_ptr<Component> c);
    void RecomputeActive(bool parentActive, std::vector<Component*>& activating, std::vector<Component*>& deactivating);

    std::vector<std::unique_ptr<Component>> m_components;  // [0] is the transform
    Transform* m_transform = nullptr;
    Scene* m_scene = nullptr;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;  // false until the object is placed in a scene
    bool m_destroyQueued = false;
    static inline uint64_t s_structureVersion = 0;
};

template <class T> T* Component::GetComponent() const { return m_object->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return m_object->GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_object->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
