#pragma once
// Building scene objects from JSON: scene files, prefabs (templates with per-instance overrides), and
// validation of every asset file without running any game code.
//
// Scene file:   {"type": "Scene", "objects": [object, ...]}
// Prefab file:  {"type": "Prefab", "root": object}
// Settings:     {"type": "SettingsClass", ...fields}
// object:       {"id": "door", "name": "Door", "tag": "Platform", "layer": 0, "active": true,
//                "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                "components": [{"type": "ClassName", "enabled": true, ...fields}], "children": [object, ...]}
// instance:     {"prefab": "prefabs/Coin.json", "id": ..., "name": ..., "position": ..., (other object keys),
//                "set": {"": {"Coin": {"value": 5}}, "Model/Mesh": {"MeshRenderer": {...}}},
//                "children": [object, ...]}
// References inside a file are "#id" or "#id/Child/Path"; a prefab's ids are its own.

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/Prefab.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace engine {

class Scene;
class SceneObject;
class Transform;

class SceneLoader {
public:
    // Builds every object of a scene document into `scene`. The caller holds an activation batch, so
    // that nothing runs until all objects and references exist. Returns false when errors were found
    // (what could be built is still there).
    static bool BuildScene(const nlohmann::json& doc, const std::string& file, Scene& scene, AssetDatabase& assets,
                           std::vector<AssetError>& errors);

    // One object (or prefab instance) from its JSON, under `parent`, in `scene`.
    static SceneObject* BuildObject(const nlohmann::json& node, Transform* parent, Scene& scene, ObjectScope& scope,
                                    LoadContext& ctx, int depth = 0);

    static SceneObject* InstantiatePrefab(const Prefab& prefab, Scene& scene, Transform* parent,
                                          std::vector<AssetError>& errors);

    // Reads a JSON file relative to the asset root.
    static bool ReadJson(AssetDatabase& assets, const std::string& relPath, nlohmann::json& out,
                         std::vector<AssetError>& errors);

    // Checks one asset file (scene, prefab or settings asset) by building it without activating anything.
    static void Validate(AssetDatabase& assets, const std::string& relPath, std::vector<AssetError>& errors);
};

}  // namespace engine
