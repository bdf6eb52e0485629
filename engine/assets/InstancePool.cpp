/*
 * Pays the cost of building prefab copies up front: Fill builds them under an inactive holder, and
 * Take only moves one under its new parent. Fill drops what an earlier Fill left and remembers the
 * prefab, so that Take can build on demand once the list runs out.
 */
#include "engine/assets/InstancePool.h"

#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

InstancePool::~InstancePool() { Clear(); }

void InstancePool::Clear() {
    // The pool may outlive the runtime; Destroy is then skipped, but the references are still
    // dropped.
    if (Runtime::TryCurrent() && m_holder) Destroy(m_holder.get());
    m_holder.Reset(nullptr);
    m_free.clear();
}

void InstancePool::Fill(Prefab& prefab, int count, Transform* near) {
    Clear();
    m_prefab.Reset(&prefab);
    // The prefab is already remembered, so after a count of zero each Take builds its own copy.
    if (count <= 0) return;
    Runtime& rt = Runtime::Current();
    Scene& scene = near && near->sceneObject().scene() ? *near->sceneObject().scene() : rt.activeScene();
    SceneObject& holder = scene.CreateObject("InstancePool");
    holder.SetActive(false);
    m_holder.Reset(&holder);
    m_free.reserve(static_cast<size_t>(count));
    std::vector<AssetError> errors;
    // Stops at the first copy that reports an error, so a broken prefab is not reported `count`
    // times.
    for (int i = 0; i < count && errors.empty(); ++i)
        if (SceneObject* o = SceneLoader::InstantiatePrefab(prefab, scene, &holder.transform(), errors)) m_free.emplace_back(o);
    for (auto& e : errors) Log::Error(e.ToString());
    rt.sceneManager().AddLoadErrors(errors);
    // Handed out last first: the first built goes first.
    std::reverse(m_free.begin(), m_free.end());
}

SceneObject* InstancePool::Take(Transform* parent) {
    while (!m_free.empty()) {
        Ref<SceneObject> o = m_free.back();
        m_free.pop_back();
        if (!o) continue;  // destroyed with its scene or by someone else
        // The local pose stays the prefab's, as a copy built under the parent has it.
        o->transform().SetParent(parent, false);
        return o.get();
    }
    return m_prefab ? Instantiate(*m_prefab, parent) : nullptr;
}

int InstancePool::available() const {
    // Can be less than the list's size, as destroyed copies stay listed until Take skips them.
    return static_cast<int>(std::count_if(m_free.begin(), m_free.end(), [](const Ref<SceneObject>& o) { return bool(o); }));
}

}  // namespace engine
