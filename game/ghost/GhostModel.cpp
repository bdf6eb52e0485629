/*
 * Builds a ghost by filtering the prefab's JSON before anything is instantiated, so unwanted
 * components are never created. Build strips a copy of the tree, instantiates it in the active
 * scene, then makes the renderers translucent and turns off colliders. The skin is looked up in
 * the unstripped JSON and found in the new object by its path of names.
 */
#include "game/ghost/GhostModel.h"

#include "engine/assets/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace {

using nlohmann::json;

const std::string* StringAt(const json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The path of names from `node` (excluded) down to the object with `id`; false when it is not below.
bool PathTo(const json& node, const std::string& id, std::string& path) {
    const auto children = node.find("children");
    if (children == node.end() || !children->is_array()) return false;
    // Depth first, and the first match wins. An id held by a child "Skin" of "Body" gives
    // "Body/Skin"; a child without a name counts as "Object".
    for (const json& child : *children) {
        if (!child.is_object()) continue;
        const std::string* name = StringAt(child, "name");
        const std::string here = name ? *name : "Object";
        const std::string* childId = StringAt(child, "id");
        if (childId && *childId == id) {
            path = here;
            return true;
        }
        std::string below;
        if (PathTo(child, id, below)) {
            path = here + "/" + below;
            return true;
        }
    }
    return false;
}

}  // namespace

// A list of what stays, not of what goes: a component type added to the game later is left out of
// ghosts until it is named here.
bool GhostModel::Keeps(std::string_view type) {
    return type == "MeshRenderer" || type == "Animator" || type == "ProceduralPose";
}

// A null result means "leave this node out": the parent's is_object test drops it with its whole
// subtree. Names and ids are copied unchanged, which keeps the path from SkinPath valid in the
// stripped tree.
json GhostModel::Strip(const json& node) {
    if (!node.is_object() || node.contains("prefab")) return json();
    json out = json::object();
    for (auto it = node.begin(); it != node.end(); ++it)
        if (it.key() != "components" && it.key() != "children" && it.key() != "tag" && it.key() != "layer")
            out[it.key()] = it.value();
    if (const auto c = node.find("components"); c != node.end() && c->is_array()) {
        json kept = json::array();
        for (const json& component : *c)
            if (const std::string* type = StringAt(component, "type"); type && Keeps(*type)) kept.push_back(component);
        out["components"] = std::move(kept);
    }
    if (const auto ch = node.find("children"); ch != node.end() && ch->is_array()) {
        json kept = json::array();
        for (const json& child : *ch)
            if (json stripped = Strip(child); stripped.is_object()) kept.push_back(std::move(stripped));
        out["children"] = std::move(kept);
    }
    return out;
}

// Needs the unstripped root, since the Player component it reads is one that Strip removes. A skin
// of "#12" looks for the descendant with id "12"; a reference without the "#", or to an id not
// found below the root, is passed over.
std::string GhostModel::SkinPath(const json& root) {
    const auto c = root.is_object() ? root.find("components") : root.end();
    if (!root.is_object() || c == root.end() || !c->is_array()) return {};
    for (const json& component : *c) {
        const std::string* type = StringAt(component, "type");
        const std::string* skin = StringAt(component, "skin");
        if (!type || *type != "Player" || !skin || skin->size() < 2 || (*skin)[0] != '#') continue;
        std::string path;
        if (PathTo(root, skin->substr(1), path)) return path;
    }
    return {};
}

GhostModel::Built GhostModel::Build(const engine::Prefab& model) {
    Built built;
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    if (!rt) return built;
    engine::Prefab stripped;
    stripped.SetRoot(Strip(model.root()));
    if (!stripped.root().is_object()) {
        engine::Log::Error("Ghost: the model " + model.path() + " holds no object to copy");
        return built;
    }
    std::vector<engine::AssetError> errors;
    engine::SceneObject* root = engine::SceneLoader::InstantiatePrefab(stripped, rt->activeScene(), nullptr, errors);
    // Loader errors are logged but don't stop the build; only a missing root does.
    for (const auto& e : errors) engine::Log::Error("Ghost model from " + model.path() + ": " + e.ToString());
    if (!root) return built;
    root->SetName(k_name);

    std::vector<engine::MeshRenderer*> renderers;
    root->GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) {
        // Each colour channel moves 30% of the way to white, so 0.5 becomes 0.65 and 1 stays 1.
        // Alpha is scaled, not set, so a part that was already see-through gets fainter still.
        engine::Material& m = r->material();
        // Paler, and seen through.
        m.color = {m.color.r + (1.f - m.color.r) * 0.3f, m.color.g + (1.f - m.color.g) * 0.3f,
                   m.color.b + (1.f - m.color.b) * 0.3f, m.color.a * k_alpha};
        r->castShadows = false;
        r->receiveShadows = false;
    }
    // Nothing that touches the level may come with it, whatever the prefab holds.
    std::vector<engine::Collider*> colliders;
    root->GetComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) c->SetEnabled(false);

    built.root = root;
    // Without a skin path the ghost is still returned, with a null skin.
    const std::string skin = SkinPath(model.root());
    built.skin = skin.empty() ? nullptr : root->transform().Find(skin);
    return built;
}
