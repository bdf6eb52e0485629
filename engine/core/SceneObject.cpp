#include "engine/core/SceneObject.h"

#include "engine/assets/Schema.h"
#include "engine/core/Runtime.h"

namespace engine {

SceneObject::SceneObject(std::string name) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    m_transform = t.get();
    Attach(std::move(t));
}

SceneObject::~SceneObject() {
    // Components go in reverse order of attachment; the transform last.
    while (!m_components.empty()) m_components.pop_back();
}

SceneObject* SceneObject::parentObject() const {
    Transform* p = m_transform->parent();
    return p ? &p->sceneObject() : nullptr;
}

Component& SceneObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.m_object = this;
    ref.m_class = Registry::Get().Find(std::type_index(typeid(ref)));
    ref.m_order = ref.m_class ? ref.m_class->executionOrder : 0;
    ref.m_destroyQueued = m_destroyQueued;
    m_components.push_back(std::move(c));
    if (m_activeInHierarchy) {
        std::vector<Component*> one{&ref};
        Runtime::Current().Activate(one);
    }
    return ref;
}

void SceneObject::RecomputeActive(bool parentActive, std::vector<Component*>& activating,
                                  std::vector<Component*>& deactivating) {
    const bool now = parentActive && m_activeSelf && m_scene != nullptr;
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    auto& list = now ? activating : deactivating;
    for (auto& c : m_components) list.push_back(c.get());
    for (Transform* ch : m_transform->children()) ch->sceneObject().RecomputeActive(now, activating, deactivating);
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    SceneObject* p = parentObject();
    std::vector<Component*> activating, deactivating;
    RecomputeActive(p ? p->m_activeInHierarchy : true, activating, deactivating);
    Runtime& rt = Runtime::Current();
    if (!deactivating.empty()) rt.Deactivate(deactivating);
    if (!activating.empty()) rt.Activate(activating);
}

}  // namespace engine
