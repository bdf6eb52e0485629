/*
 * Turns scene and prefab JSON into scene objects, and can try a file out without running what it
 * builds. BuildObject does the main work, calling itself for children and for the root of each
 * prefab named. Ids are gathered in an ObjectScope on the way, and references are resolved by
 * fix-ups once the tree stands. One BuildBudget is shared by the whole recursion and bounds its
 * object count, its depth and prefabs that hold themselves. Most errors are collected and the
 * build goes on, so one load can report many.
 */
#include "engine/assets/SceneLoader.h"

#include "engine/assets/AssetLoaders.h"

#include "engine/assets/SceneManager.h"
#include "engine/assets/Schema.h"
#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine {

// m_root is set from the start, so root() can be dereferenced before SetRoot is called. The
// destructor is defined in this file because the header only forward-declares the JSON type.
Prefab::Prefab() : m_root(std::make_unique<nlohmann::json>()) {}
Prefab::~Prefab() = default;
void Prefab::SetRoot(nlohmann::json root) { *m_root = std::move(root); }

namespace {

// Counts prefabs inside prefabs; objects inside objects are bounded by
// BuildBudget::k_maxHierarchyDepth.
constexpr int k_maxPrefabDepth = 16;

// An unknown key adds an error but still yields a prefab; null comes back only when the document
// or its "root" is not an object. `j` is taken by value so that the root can be moved out of it.
std::unique_ptr<Asset> PrefabOf(nlohmann::json j, const std::string& rel, std::vector<AssetError>& errors) {
    if (!j.is_object()) { errors.push_back({rel, "", "a prefab file is an object {\"type\": \"Prefab\", \"root\": {...}}"}); return nullptr; }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "root") errors.push_back({rel, "/" + it.key(), "unknown field \"" + it.key() + "\" of a prefab"});
    if (!j.contains("root") || !j["root"].is_object()) { errors.push_back({rel, "/root", "a prefab needs \"root\": {object}"}); return nullptr; }
    auto p = std::make_unique<Prefab>();
    p->SetRoot(std::move(j["root"]));
    return p;
}

bool ReadVec3(const nlohmann::json& v, Vector3& out, LoadContext& ctx) {
    float f[3]; size_t n;
    std::string why;
    if (!detail::ReadFloats(v, f, 3, 3, n, &why)) {
        // `why` is empty when the value is not an array of three numbers at all, and then the
        // expected shape is the better message.
        ctx.Error(why.empty() ? "expected [x, y, z]" : why);
        return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
}

// Only keys that are present change anything. For a prefab instance this runs twice on the same
// object: first with the keys of the prefab's root, then with those of the instance, so the
// instance's name and pose win. The two ids land in different scopes.
void ApplyCommonKeys(const nlohmann::json& node, SceneObject& o, ObjectScope& scope, LoadContext& ctx) {
    if (node.contains("id")) {
        LoadContext::Key k(ctx, "id");
        const auto& id = node["id"];
        if (!id.is_string() || id.get<std::string>().empty()) ctx.Error("an id is a non-empty string");
        else if (id.get<std::string>().find('/') != std::string::npos) ctx.Error("an id may not contain '/'");
        else if (!scope.ids.emplace(id.get<std::string>(), &o).second) ctx.Error("duplicate id \"" + id.get<std::string>() + "\"");
    }
    if (node.contains("name")) {
        LoadContext::Key k(ctx, "name");
        if (node["name"].is_string()) o.SetName(node["name"].get<std::string>());
        else ctx.Error("a name is a string");
    }
    if (node.contains("tag")) {
        LoadContext::Key k(ctx, "tag");
        if (node["tag"].is_string()) o.SetTag(node["tag"].get<std::string>());
        else ctx.Error("a tag is a string");
    }
    if (node.contains("layer")) {
        LoadContext::Key k(ctx, "layer");
        const auto& l = node["layer"];
        long double layer = 0;
        std::string why;
        // ReadInteger alone would accept 3.0; the test before it limits layers to numbers written
        // as integers.
        if (l.is_number_integer() && detail::ReadInteger(l, 0, 31, layer, why)) o.SetLayer(static_cast<int>(layer));
        else ctx.Error("a layer is an integer from 0 to 31");
    }
    Vector3 v;
    if (node.contains("position")) {
        LoadContext::Key k(ctx, "position");
        if (ReadVec3(node["position"], v, ctx)) o.transform().SetLocalPosition(v);
    }
    if (node.contains("rotation")) {
        LoadContext::Key k(ctx, "rotation");
        Quaternion q;
        FieldCodec<Quaternion>::Read(q, node["rotation"], ctx);
        o.transform().SetLocalRotation(q);
    }
    if (node.contains("scale")) {
        LoadContext::Key k(ctx, "scale");
        if (ReadVec3(node["scale"], v, ctx)) o.transform().SetLocalScale(v);
    }
}

// Kept apart from ApplyCommonKeys because BuildObject calls it last, when the object has its
// components and children.
void ApplyActive(const nlohmann::json& node, SceneObject& o, LoadContext& ctx) {
    if (!node.contains("active")) return;
    LoadContext::Key k(ctx, "active");
    if (node["active"].is_boolean()) o.SetActive(node["active"].get<bool>());
    else ctx.Error("expected true or false");
}

void BuildComponents(const nlohmann::json& list, SceneObject& o, LoadContext& ctx) {
    LoadContext::Key k(ctx, "components");
    if (!list.is_array()) { ctx.Error("expected an array of components"); return; }
    // A bad entry is reported and skipped, and the ones after it are still built.
    for (size_t i = 0; i < list.size(); ++i) {
        LoadContext::Key ki(ctx, i);
        const auto& c = list[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            ctx.Error("a component needs \"type\": \"ClassName\"");
            continue;
        }
        const std::string type = c["type"].get<std::string>();
        const ClassInfo* info = Registry::Get().FindLoose(type);
        if (!info || info->kind != ClassKind::Component) {
            LoadContext::Key kt(ctx, "type");
            ctx.Error("unknown component class \"" + type + "\"");
            continue;
        }
        if (info->abstract() || type == "Transform") {
            LoadContext::Key kt(ctx, "type");
            ctx.Error(type == "Transform" ? "the transform is set with position, rotation and scale"
                                          : "\"" + type + "\" is abstract and cannot be added");
            continue;
        }
        std::unique_ptr<Object> made = info->create();
        // The static_cast relies on the check above that the class is of kind Component. Ownership
        // passes straight from `made` to `comp`.
        std::unique_ptr<Component> comp(static_cast<Component*>(made.release()));
        Component& ref = o.AddComponent(std::move(comp));
        if (c.contains("enabled")) {
            LoadContext::Key ke(ctx, "enabled");
            if (c["enabled"].is_boolean()) ref.SetEnabled(c["enabled"].get<bool>());
            else ctx.Error("expected true or false");
        }
        // ReadFields takes a void*, so the pointer has to become an Object* first, the type it
        // expects for components. Converting a Component* directly could give a different address.
        ReadFields(*info, static_cast<Object*>(&ref), c, ctx, {"type", "enabled"});
    }
}

// "set": {"Child/Path": {"ClassName": {fields}}} on a prefab instance.
void ApplyOverrides(const nlohmann::json& set, SceneObject& root, LoadContext& ctx) {
    LoadContext::Key k(ctx, "set");
    if (!set.is_object()) { ctx.Error("expected {\"Child/Path\": {\"ClassName\": {fields}}}"); return; }
    for (auto it = set.begin(); it != set.end(); ++it) {
        LoadContext::Key kp(ctx, it.key());
        SceneObject* target = &root;
        // An empty key names the prefab's root object itself.
        if (!it.key().empty()) {
            Transform* t = root.transform().Find(it.key());
            if (!t) { ctx.Error("the prefab has no child \"" + it.key() + "\""); continue; }
            target = &t->sceneObject();
        }
        if (!it.value().is_object()) { ctx.Error("expected {\"ClassName\": {fields}}"); continue; }
        for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
            LoadContext::Key kc(ctx, ct.key());
            const ClassInfo* want = Registry::Get().FindLoose(ct.key());
            if (!want) { ctx.Error("unknown component class \"" + ct.key() + "\""); continue; }
            // Takes the first component that is of the named class or derived from it, so a base
            // class name works too.
            Component* found = nullptr;
            for (auto& comp : target->components())
                if (comp->componentClass() && comp->componentClass()->IsA(*want)) { found = comp.get(); break; }
            if (!found) { ctx.Error("\"" + target->name() + "\" has no " + ct.key()); continue; }
            if (ct.value().contains("enabled") && ct.value()["enabled"].is_boolean())
                found->SetEnabled(ct.value()["enabled"].get<bool>());
            // Fields are looked up in the component's actual class, so a derived class's fields
            // can be set even under the name of its base.
            ReadFields(*found->componentClass(), static_cast<Object*>(found), ct.value(), ctx, {"enabled"});
        }
    }
}

// A key that the build code learns to read must also be listed here, or CheckKeys reports it as
// unknown. An instance has "set" in place of "components", since its components come from the
// prefab.
const char* const k_objectKeys[] = {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                                    "components", "children"};
const char* const k_instanceKeys[] = {"prefab", "id", "name", "tag", "layer", "active", "position", "rotation",
                                      "scale", "set", "children"};

template <size_t N>
void CheckKeys(const nlohmann::json& node, const char* const (&known)[N], const char* what, LoadContext& ctx) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) {
            LoadContext::Key kk(ctx, it.key());
            ctx.Error("unknown field \"" + it.key() + "\" of " + what);
        }
    }
}

// `depth` is passed on unchanged because it counts prefabs entered, not levels of children.
void BuildChildren(const nlohmann::json& node, SceneObject& o, Scene& scene, ObjectScope& scope, LoadContext& ctx, int depth) {
    if (!node.contains("children")) return;
    LoadContext::Key k(ctx, "children");
    const auto& ch = node["children"];
    if (!ch.is_array()) { ctx.Error("expected an array of objects"); return; }
    for (size_t i = 0; i < ch.size(); ++i) {
        LoadContext::Key ki(ctx, i);
        SceneLoader::BuildObject(ch[i], &o.transform(), scene, scope, ctx, depth);
    }
}

// Gives a build without a budget of its own one for the call's duration.
class BudgetScope {
public:
    // Only the outermost BuildObject call on a context without a budget installs m_local. The
    // calls nested in it find that budget and share it, so the limits hold for the whole tree and
    // not per object.
    explicit BudgetScope(LoadContext& ctx) : m_ctx(ctx) {
        if (!ctx.budget()) {
            ctx.SetBudget(&m_local);
            m_owns = true;
        }
    }
    ~BudgetScope() {
        // m_local dies with this scope, so the context must not keep pointing at it.
        if (m_owns) m_ctx.SetBudget(nullptr);
    }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

private:
    LoadContext& m_ctx;
    BuildBudget m_local;
    bool m_owns = false;
};

// False, after reporting why once, when the build must not make another object.
bool MayBuild(BuildBudget& b, LoadContext& ctx) {
    // Once a limit is hit, each further object is refused without a message, so the build winds
    // down with a single error.
    if (b.exhausted) return false;
    std::string why;
    if (Application::stopRequested()) why = "loading stopped: the run was asked to stop";
    else if (b.hierarchyDepth >= BuildBudget::k_maxHierarchyDepth)
        why = "objects nested more than " + std::to_string(BuildBudget::k_maxHierarchyDepth) + " deep";
    else if (b.objects >= BuildBudget::k_maxObjects)
        why = "more than " + std::to_string(BuildBudget::k_maxObjects) +
              " objects in one load (prefabs that hold other prefabs many times over?)";
    if (why.empty()) return true;
    b.exhausted = true;
    ctx.Error(why);
    return false;
}

// Brings the counter back down on each of BuildObject's many return paths.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    int& depth;
};

}  // namespace

// Builds one node and all below it; a null `parent` puts it at the scene's root. Returns null if
// the object itself could not be made. A non-null result does not mean a clean build: errors in
// its keys, components or children are only found in the context's list.
SceneObject* SceneLoader::BuildObject(const nlohmann::json& node, Transform* parent, Scene& scene, ObjectScope& scope,
                                      LoadContext& ctx, int depth) {
    BudgetScope budgetScope(ctx);
    BuildBudget& budget = *ctx.budget();
    if (!MayBuild(budget, ctx)) return nullptr;
    // Raised only after MayBuild has passed. With a limit of 100, the hundredth level enters with
    // 99 and is built, and a node inside it sees 100 and is refused. A prefab instance uses two
    // levels for its root, one for the instance node and one for the prefab's root node.
    DepthGuard nested(budget.hierarchyDepth);
    if (!node.is_object()) { ctx.Error("expected an object"); return nullptr; }
    if (node.contains("prefab")) {
        CheckKeys(node, k_instanceKeys, "a prefab instance", ctx);
        LoadContext::Key kp(ctx, "prefab");
        if (!node["prefab"].is_string()) { ctx.Error("expected a prefab path"); return nullptr; }
        std::string named;
        // The chain is searched with the normalised path, so another spelling of the same file is
        // still caught. With a chain of a, b and a node in b that names a, the message shows "a >
        // b > a".
        if (NormalizeAssetPath(node["prefab"].get<std::string>(), named)) {
            auto& chain = budget.prefabChain;
            if (std::find(chain.begin(), chain.end(), named) != chain.end()) {
                std::string through;
                for (const std::string& p : chain) through += p + " > ";
                ctx.Error("prefab \"" + named + "\" holds itself (" + through + named + ")");
                return nullptr;
            }
        }
        if (depth >= k_maxPrefabDepth) { ctx.Error("prefabs nested more than 16 deep (a prefab that contains itself?)"); return nullptr; }
        const std::string path = node["prefab"].get<std::string>();
        // Load can fail in three ways: with errors of its own, with a text in `missing`, or with
        // neither. `missing` is reported through ctx so that it carries this node's place, and the
        // unchanged count tells that nothing has been said yet.
        size_t before = ctx.errorCount();
        std::string missing;
        Prefab* prefab = ctx.assets() ? ctx.assets()->Load<Prefab>(path, ctx.errors(), &missing) : nullptr;
        if (!prefab) {
            if (!missing.empty()) ctx.Error(missing);
            else if (ctx.errorCount() == before) ctx.Error("\"" + path + "\" is not a prefab");
            return nullptr;
        }
        // The prefab's own ids and references live in its own scope and report against its own file.
        ObjectScope inner;
        // Shares the error list and the budget with ctx, but has its own path and its own queue of
        // fix-ups.
        LoadContext pctx(prefab->path(), ctx.errors(), ctx.assets());
        pctx.SetScope(&inner);
        pctx.SetBudget(&budget);
        SceneObject* o;
        // Listed only while its root is being built, so the same prefab may appear many times side
        // by side, just not inside itself.
        budget.prefabChain.push_back(prefab->path());
        {
            LoadContext::Key kr(pctx, "root");
            o = BuildObject(prefab->root(), parent, scene, inner, pctx, depth + 1);
        }
        budget.prefabChain.pop_back();
        // These fix-ups are queued on pctx and need `inner`, and both end with this block. Running
        // them before ApplyOverrides also lets a reference given in "set" replace the one from the
        // prefab.
        pctx.RunFixups();
        if (!o) return nullptr;
        ApplyCommonKeys(node, *o, scope, ctx);
        if (node.contains("set")) ApplyOverrides(node["set"], *o, ctx);
        BuildChildren(node, *o, scene, scope, ctx, depth);
        ApplyActive(node, *o, ctx);
        return o;
    }
    CheckKeys(node, k_objectKeys, "an object", ctx);
    // Without a usable name the id serves: {"id": "door"} is called "door", and a node with
    // neither is "Object".
    std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>()
                       : node.contains("id") && node["id"].is_string() ? node["id"].get<std::string>()
                                                                        : "Object";
    SceneObject& o = scene.CreateObject(name, parent);
    // Counted where an object is really made. An instance node adds nothing itself, as the nested
    // call for the prefab's root counts that object.
    ++budget.objects;
    ApplyCommonKeys(node, o, scope, ctx);
    if (node.contains("components")) BuildComponents(node["components"], o, ctx);
    BuildChildren(node, o, scene, scope, ctx, depth);
    ApplyActive(node, o, ctx);
    return &o;
}

bool SceneLoader::BuildScene(const nlohmann::json& doc, const std::string& file, Scene& scene, AssetDatabase& assets,
                             std::vector<AssetError>& errors) {
    // The list may already hold errors from earlier work, so success means that it has not grown.
    // On failure, the objects that could be built stay in the scene.
    const size_t before = errors.size();
    LoadContext ctx(file, errors, &assets);
    ObjectScope scope;
    ctx.SetScope(&scope);
    if (!doc.is_object()) {
        ctx.Error("a scene file is an object {\"type\": \"Scene\", \"objects\": [...]}");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "type" && it.key() != "objects") {
            LoadContext::Key k(ctx, it.key());
            ctx.Error("unknown field \"" + it.key() + "\" of a scene");
        }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
        ctx.Error("a scene needs \"objects\": [...]");
        return false;
    }
    BuildBudget budget;
    ctx.SetBudget(&budget);
    LoadContext::Key k(ctx, "objects");
    const auto& objs = doc["objects"];
    for (size_t i = 0; i < objs.size(); ++i) {
        LoadContext::Key ki(ctx, i);
        BuildObject(objs[i], nullptr, scene, scope, ctx);
    }
    // Waits until all top-level objects are built, so an object can refer to one that comes later
    // in the list.
    ctx.RunFixups();
    return errors.size() == before;
}

SceneObject* SceneLoader::InstantiatePrefab(const Prefab& prefab, Scene& scene, Transform* parent,
                                            std::vector<AssetError>& errors) {
    Runtime& rt = Runtime::Current();
    ObjectScope scope;
    LoadContext ctx(prefab.path(), errors, &rt.assets());
    ctx.SetScope(&scope);
    BuildBudget budget;
    // The prefab itself opens the chain, and depth starts at 1 below, so a root that names its own
    // file is caught at the first nested instance.
    budget.prefabChain.push_back(prefab.path());
    ctx.SetBudget(&budget);
    // Holds back creation and enable work until EndActivationBatch, after the fix-ups, so that
    // creation code finds its references resolved.
    rt.BeginActivationBatch();
    SceneObject* o;
    {
        LoadContext::Key kr(ctx, "root");
        o = BuildObject(prefab.root(), parent, scene, scope, ctx, 1);
    }
    ctx.RunFixups();
    rt.EndActivationBatch();
    return o;
}

// Builds in the parent's scene if it has one, else in the active scene. Errors go to the log and
// to the scene manager, not to the caller, who may get null or an object that is only partly as
// authored.
SceneObject* Instantiate(const Prefab& prefab, Transform* parent) {
    std::vector<AssetError> errors;
    Runtime& rt = Runtime::Current();
    Scene& scene = parent && parent->sceneObject().scene() ? *parent->sceneObject().scene() : rt.activeScene();
    SceneObject* o = SceneLoader::InstantiatePrefab(prefab, scene, parent, errors);
    for (auto& e : errors) Log::Error(e.ToString());
    rt.sceneManager().AddLoadErrors(errors);
    return o;
}

SceneObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
    // The pose is set before creation runs, as creation code may read it.
    std::vector<AssetError> errors;
    Runtime& rt = Runtime::Current();
    Scene& scene = parent && parent->sceneObject().scene() ? *parent->sceneObject().scene() : rt.activeScene();
    ObjectScope scope;
    LoadContext ctx(prefab.path(), errors, &rt.assets());
    ctx.SetScope(&scope);
    BuildBudget budget;
    budget.prefabChain.push_back(prefab.path());
    ctx.SetBudget(&budget);
    rt.BeginActivationBatch();
    SceneObject* o;
    {
        LoadContext::Key kr(ctx, "root");
        o = SceneLoader::BuildObject(prefab.root(), parent, scene, scope, ctx, 1);
    }
    ctx.RunFixups();
    // The steps of InstantiatePrefab are repeated in this overload because the pose has to go in
    // between the fix-ups and the end of the batch, which that function does not allow for.
    if (o) o->transform().SetPositionAndRotation(position, rotation);
    rt.EndActivationBatch();
    for (auto& e : errors) Log::Error(e.ToString());
    rt.sceneManager().AddLoadErrors(errors);
    return o;
}

bool SceneLoader::ReadJson(AssetDatabase& assets, const std::string& relPath, nlohmann::json& out,
                           std::vector<AssetError>& errors) {
    std::filesystem::path file = assets.Resolve(relPath);
    // An empty path is how Resolve refuses a name, so such a path is reported before any file is
    // opened.
    if (file.empty()) {
        errors.push_back({relPath, "", "asset paths are relative to the asset folder and stay inside it"});
        return false;
    }
    std::string text, err;
    if (!ReadFile(file, text, &err)) { errors.push_back({relPath, "", err}); return false; }
    if (!ParseJson(text, out, err)) {
        errors.push_back({relPath, "", err});
        return false;
    }
    return true;
}

void SceneLoader::Validate(AssetDatabase& assets, const std::string& relPath, std::vector<AssetError>& errors) {
    nlohmann::json doc;
    if (!ReadJson(assets, relPath, doc, errors)) return;
    const std::string type = doc.is_object() && doc.contains("type") && doc["type"].is_string() ? doc["type"].get<std::string>() : "";
    Runtime& rt = Runtime::Current();
    if (type == "Scene" || type == "Prefab") {
        // The trial build goes into a scene of its own and leaves the active one alone. It
        // outlives the batch begun below, whose objects belong to it.
        Scene scratch("validate", -1);
        rt.BeginActivationBatch();
        if (type == "Scene") {
            BuildScene(doc, relPath, scratch, assets, errors);
        } else {
            size_t before = errors.size();
            Prefab* p = assets.Load<Prefab>(relPath, errors);
            // The root is built only if loading added no errors, whether or not a prefab came
            // back.
            if (p && errors.size() == before) {
                ObjectScope scope;
                LoadContext ctx(relPath, errors, &assets);
                ctx.SetScope(&scope);
                // Set up as in InstantiatePrefab, so validation meets the same limits and the same
                // check for a prefab that holds itself.
                BuildBudget budget;
                budget.prefabChain.push_back(p->path());
                ctx.SetBudget(&budget);
                LoadContext::Key kr(ctx, "root");
                BuildObject(p->root(), nullptr, scratch, scope, ctx, 1);
                ctx.RunFixups();
            }
        }
        // Nothing built here ever runs: the batch is dropped with the scratch scene.
        rt.DiscardActivationBatch();
        return;
    }
    // Also the case when the document is not an object or its "type" is not a string.
    if (type.empty()) {
        errors.push_back({relPath, "/type", "an asset file needs \"type\": \"Scene\", \"Prefab\" or a settings class"});
        return;
    }
    // Other types are checked by loading them; only the errors matter here, not the asset.
    assets.Load(relPath, errors);
}

namespace detail {
// Gives PrefabOf, which is local to this translation unit, a name that other units can link to.
std::unique_ptr<Asset> LoadPrefabDocument(nlohmann::json doc, const std::string& rel, std::vector<AssetError>& errors) {
    return PrefabOf(std::move(doc), rel, errors);
}
}  // namespace detail

}  // namespace engine
