#pragma once
// Copies of a prefab built ahead of need, so that handing one out in play builds nothing. Each copy
// is made at Fill, inactive under a holder object, and is not created (no creation or enable work runs)
// until Take moves it under its parent: from then on it is what Instantiate(prefab, parent) would have
// made at that moment. A copy is handed out once; an empty pool builds a new one with Instantiate.

#include "engine/assets/Prefab.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {

class SceneObject;
class Transform;

class InstancePool {
public:
    InstancePool() = default;
    InstancePool(const InstancePool&) = delete;
    InstancePool& operator=(const InstancePool&) = delete;
    // Destroys the copies not handed out, with their holder.
    ~InstancePool();

    // Builds `count` copies of `prefab` in the scene of `near` (the active scene when null), replacing
    // those of an earlier Fill that were not handed out.
    void Fill(Prefab& prefab, int count, Transform* near = nullptr);
    // A copy under `parent` (the scene's root when null), created and enabled as Instantiate does.
    SceneObject* Take(Transform* parent);

    int available() const;

private:
    void Clear();

    Ref<Prefab> m_prefab;
    Ref<SceneObject> m_holder;
    std::vector<Ref<SceneObject>> m_free;
};

}  // namespace engine
