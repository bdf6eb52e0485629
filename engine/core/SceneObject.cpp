/*
 * Builds scene objects and works out which components an activation change touches. SetActive and
 * Attach borrow a pair of lists, fill them and pass them to the Runtime, which carries the change
 * out. RecomputeActive only updates flags and collects components, so the whole subtree has its
 * new state before the Runtime acts on it.
 */
#include "engine/core/SceneObject.h"

#include "engine/assets/Schema.h"
#include "engine/core/Runtime.h"
#include "engine/core/ScratchLists.h"

namespace engine {

namespace detail {

namespace {
// Pairs not lent out at the moment.
std::vector<std::unique_ptr<ScratchLists::Pair>>& FreePairs() {
    static std::vector<std::unique_ptr<ScratchLists::Pair>> free;
    return free;
}
}  // namespace

ScratchLists::ScratchLists() {
    auto& free = FreePairs();
    if (free.empty()) {
        m_pair = std::make_unique<Pair>();
        return;
    }
    m_pair = std::move(free.back());
    free.pop_back();
}

ScratchLists::~ScratchLists() {
    m_pair->activating.clear();
    m_pair->deactivating.clear();
    FreePairs().push_back(std::move(m_pair));
}

}  // namespace detail

SceneObject::SceneObject(std::string name) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    m_transform = t.get();
    // The object has no scene yet and is inactive, so this attach doesn't reach the Runtime.
    // Coming first, it puts the transform at index 0.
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
    // typeid on the reference gives the component's actual class, not the base; a class the
    // Registry doesn't find gets order 0.
    ref.m_class = Registry::Get().Find(std::type_index(typeid(ref)));
    ref.m_order = ref.m_class ? ref.m_class->executionOrder : 0;
    ref.m_destroyQueued = m_destroyQueued;
    m_components.push_back(std::move(c));
    StructureChanged();
    if (m_activeInHierarchy) {
        detail::ScratchLists lists;
        lists.activating().push_back(&ref);
        Runtime::Current().Activate(lists.activating());
    }
    return ref;
}

void SceneObject::RecomputeActive(bool parentActive, std::vector<Component*>& activating,
                                  std::vector<Component*>& deactivating) {
    const bool now = parentActive && m_activeSelf && m_scene != nullptr;
    // An unchanged result ends the walk here, because children depend on this object only through
    // this flag.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    StructureChanged();
    auto& list = now ? activating : deactivating;
    for (auto& c : m_components) list.push_back(c.get());
    for (Transform* ch : m_transform->children()) ch->sceneObject().RecomputeActive(now, activating, deactivating);
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    SceneObject* p = parentObject();
    detail::ScratchLists lists;
    // Under an inactive parent the result stays false, so both lists remain empty and only
    // m_activeSelf has changed.
    RecomputeActive(p ? p->m_activeInHierarchy : true, lists.activating(), lists.deactivating());
    Runtime& rt = Runtime::Current();
    if (!lists.deactivating().empty()) rt.Deactivate(lists.deactivating());
    if (!lists.activating().empty()) rt.Activate(lists.activating());
}

}  // namespace engine
