/*
 * Keeps the scene's owning list of objects sorted by instance id and moves ownership in and out of
 * it. CreateObject first hands a new object to Adopt, which sets its scene; a root object is
 * activated only after that, since an object without a scene counts as inactive. Take reverses
 * Adopt and gives ownership to the caller.
 */
#include "engine/core/Scene.h"

#include "engine/core/Runtime.h"
#include "engine/core/ScratchLists.h"

#include <algorithm>

namespace engine {

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<SceneObject>(std::move(name));
    SceneObject& o = *owned;
    Adopt(std::move(owned));
    if (parent) o.transform().SetParent(parent, false);
    else {
        detail::ScratchLists lists;
        o.RecomputeActive(true, lists.activating(), lists.deactivating());
        if (!lists.activating().empty()) Runtime::Current().Activate(lists.activating());
    }
    return o;
}

void Scene::GetRootObjects(std::vector<SceneObject*>& out) const {
    for (auto& o : m_objects)
        if (!o->transform().parent()) out.push_back(o.get());
}

std::unique_ptr<SceneObject> Scene::Take(SceneObject& object) {
    // The binary search relies on the id order that Adopt keeps. An object of another scene yields
    // null and changes nothing.
    auto it = std::lower_bound(m_objects.begin(), m_objects.end(), object.instanceId(),
                               [](const std::unique_ptr<SceneObject>& p, uint64_t id) { return p->instanceId() < id; });
    if (it == m_objects.end() || it->get() != &object) return nullptr;
    auto owned = std::move(*it);
    m_objects.erase(it);
    object.m_scene = nullptr;
    return owned;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
    object->m_scene = this;
    // Creation order is kept so that searches return the oldest object first.
    auto pos = std::upper_bound(m_objects.begin(), m_objects.end(), object->instanceId(),
                                [](uint64_t id, const std::unique_ptr<SceneObject>& p) { return id < p->instanceId(); });
    // With ids 3, 7 and 9 held, id 5 goes in before 7.
    m_objects.insert(pos, std::move(object));
}

}  // namespace engine
