#pragma once
// An object template loaded from a prefab file ({"type": "Prefab", "root": object}), and its run-time
// instantiation into the active scene: creation and enable run at once, in execution order. Errors
// (which `stride validate` reports ahead of time) go to the log.

#include "engine/assets/Asset.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace engine {

class SceneObject;
class Transform;

class Prefab : public Asset {
public:
    Prefab();
    ~Prefab() override;
    const nlohmann::json& root() const { return *m_root; }
    void SetRoot(nlohmann::json root);

private:
    std::unique_ptr<nlohmann::json> m_root;
};

SceneObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
SceneObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

}  // namespace engine
