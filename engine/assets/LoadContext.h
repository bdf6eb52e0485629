#pragma once
// State of reading one asset file: where in the JSON we are (for messages that name file, path and
// field), the errors found so far, and the references still to be resolved once every object exists.

#include "engine/assets/AssetError.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AssetDatabase;
class SceneObject;
class Object;
struct ClassInfo;

// Ids of the objects one file (or one prefab instance) declares; inner scopes see outer ones.
struct ObjectScope {
    std::unordered_map<std::string, SceneObject*> ids;
    const ObjectScope* parent = nullptr;
    SceneObject* Find(std::string_view id) const;
};

// What one build (a scene, one instantiation, one validated file) may still make: prefabs expand
// each time they are named, so a few lines can stand for millions of objects, or for a prefab that
// holds itself. Shared by the build's file and every prefab file it reaches.
struct BuildBudget {
    static constexpr size_t k_maxObjects = 50000;
    static constexpr int k_maxHierarchyDepth = 100;
    size_t objects = 0;
    int hierarchyDepth = 0;
    std::vector<std::string> prefabChain;  // the prefabs being expanded, outermost first
    bool exhausted = false;                // reported once; the rest of the build is skipped
};

class LoadContext {
public:
    LoadContext(std::string file, std::vector<AssetError>& errors, AssetDatabase* assets)
        : m_file(std::move(file)), m_errors(errors), m_assets(assets) {}

    const std::string& file() const { return m_file; }
    AssetDatabase* assets() const { return m_assets; }
    std::vector<AssetError>& errors() { return m_errors; }

    std::string path() const;
    void Error(std::string message) { m_errors.push_back({m_file, path(), std::move(message)}); }
    void ErrorAt(const std::string& path, std::string message) { m_errors.push_back({m_file, path, std::move(message)}); }
    size_t errorCount() const { return m_errors.size(); }

    struct Key {
        Key(LoadContext& c, std::string_view key) : ctx(c) { ctx.m_path.emplace_back(key); }
        Key(LoadContext& c, size_t index) : ctx(c) { ctx.m_path.emplace_back(std::to_string(index)); }
        ~Key() { ctx.m_path.pop_back(); }
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;
        LoadContext& ctx;
    };

    // Object references ("#id", "#id/Child/Grandchild") resolve against the current scope after the
    // whole file is built; a file without objects (a settings asset) has no scope.
    const ObjectScope* scope() const { return m_scope; }
    void SetScope(const ObjectScope* scope) { m_scope = scope; }
    void AddFixup(std::function<void()> fixup) { m_fixups.push_back(std::move(fixup)); }
    void RunFixups();

    BuildBudget* budget() const { return m_budget; }
    void SetBudget(BuildBudget* budget) { m_budget = budget; }
    // Resolves "#id[/path]" in the current scope at fixup time; reports an error when it does not.
    SceneObject* ResolveObject(const std::string& text, const ObjectScope* scope, const std::string& atPath);

private:
    std::string m_file;
    std::vector<AssetError>& m_errors;
    AssetDatabase* m_assets;
    std::vector<std::string> m_path;
    const ObjectScope* m_scope = nullptr;
    std::vector<std::function<void()>> m_fixups;
    BuildBudget* m_budget = nullptr;
};

// Reads every key of `value` into the fields of `info` (and its base classes). `self` is the object
// (an Object* for components and assets, the record itself for records). Unknown keys are errors,
// except those listed in `reserved`.
void ReadFields(const ClassInfo& info, void* self, const nlohmann::json& value, LoadContext& ctx,
                std::initializer_list<std::string_view> reserved = {});

}  // namespace engine
