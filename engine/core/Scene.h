#pragma once
// A loaded scene: owns its scene objects (children included), in creation order.

#include "engine/core/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene {
public:
    Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    // -1 for scenes that are not on the build list (and for the scene of objects kept across loads).
    int buildIndex() const { return m_buildIndex; }
    const std::string& path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    // New objects are active; a parent makes them its child (and moves them into the parent's scene).
    SceneObject& CreateObject(std::string name = "Object", Transform* parent = nullptr);
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return m_objects; }
    void GetRootObjects(std::vector<SceneObject*>& out) const;
    size_t objectCount() const { return m_objects.size(); }

private:
    friend class Runtime;
    friend class Transform;
    std::unique_ptr<SceneObject> Take(SceneObject& object);
    void Adopt(std::unique_ptr<SceneObject> object);

    std::string m_name;
    int m_buildIndex;
    std::string m_path;
    std::vector<std::unique_ptr<SceneObject>> m_objects;
};

}  // namespace engine
