// stride scene vary FILE | stride scene prune FILE: the authoring tools of modular kits and clean-up,
// applied to a scene (or prefab) file.
//
// vary: every inline object carrying a KitPrefabVariator gets its authored selection applied: the
// selected type, colour and style (and a dynamic fence's pillar variant) are switched on and their
// siblings off; a dynamic fence's style is scaled to its length and its pillars are laid anew.
// --random draws the type, colour and style first (with --seed for a repeatable draw).
// prune: every descendant of an object carrying a DeleteChild that is not active in the hierarchy is
// deleted.
//
// Both print each change, refuse a file that does not validate (and a result that would not, such as
// one that deletes an object something still refers to), and replace the file atomically. Objects
// inside prefab instances are the prefab's: they are not reached.

#include "app/Options.h"
#include "app/Setup.h"

#include "engine/assets/Asset.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/FileIO.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/math/Random.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// 64 MiB, checked against the file's size before anything is read; shifting back by 20 gives the
// 64 shown in the error message.
constexpr uintmax_t k_maxSceneBytes = 64u << 20;
const char* const k_assetFolders[] = {"scenes", "prefabs", "settings"};

// The asset root a file belongs to: the parent of its nearest asset folder, else the configured root.
fs::path RootFor(const fs::path& file, const fs::path& fallback) {
    for (fs::path p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        for (const char* f : k_assetFolders)
            if (p.filename() == f) return p.parent_path();
    return fallback;
}

// Falls back from name to id to a fixed word, so each node has something to show in a path. The
// same text is searched for the "[Type]" and "[Ignore]" tags.
std::string NameOf(const Json& node) {
    if (node.contains("name") && node["name"].is_string()) return node["name"].get<std::string>();
    if (node.contains("id") && node["id"].is_string()) return node["id"].get<std::string>();
    return "Object";
}

// A missing or non-boolean "active" counts as on. SetActive and the pruning both rely on this
// default.
bool ActiveOf(const Json& node) {
    return !node.contains("active") || !node["active"].is_boolean() || node["active"].get<bool>();
}

// Inline children only: a prefab instance's children live in its prefab.
Json* Children(Json& node) {
    // Null covers no children, a malformed list and a prefab instance alike, so callers treat all
    // three as a leaf. The pointer goes into the document and must not be kept across a change to
    // the list that holds the node.
    if (node.contains("prefab") || !node.contains("children") || !node["children"].is_array()) return nullptr;
    return &node["children"];
}

int ChildCount(Json& node) {
    Json* c = Children(node);
    return c ? static_cast<int>(c->size()) : 0;
}

Json* Child(Json& node, int i) {
    Json* c = Children(node);
    if (!c || i < 0 || i >= static_cast<int>(c->size())) return nullptr;
    return &(*c)[static_cast<size_t>(i)];
}

// The first component of the type wins, and entries of an unexpected shape are skipped. The result
// points into the node.
const Json* FindComponent(const Json& node, std::string_view type) {
    if (!node.contains("components") || !node["components"].is_array()) return nullptr;
    for (const Json& c : node["components"])
        if (c.is_object() && c.contains("type") && c["type"].is_string() && c["type"].get<std::string>() == type) return &c;
    return nullptr;
}

// A field of the wrong kind gives the fallback just as a missing one does. Any JSON number is
// accepted for a numeric T, so 2.7 read as int becomes 2.
template <class T>
T FieldOr(const Json& component, const char* field, T fallback) {
    if (!component.contains(field)) return fallback;
    const Json& v = component[field];
    if constexpr (std::is_same_v<T, bool>) return v.is_boolean() ? v.get<bool>() : fallback;
    else return v.is_number() ? v.get<T>() : fallback;
}

// Collects the report lines while the document is edited in memory. RunSceneTool prints them,
// takes an empty list to mean there is nothing to write, and uses their number as the count of
// changes.
struct Changes {
    std::string file;
    std::vector<std::string> lines;
    void Add(const std::string& path, const std::string& what) { lines.push_back(file + ": " + path + ": " + what); }
};

void SetActive(Json& node, bool active, const std::string& path, Changes& changes) {
    // Compares the effective state, so a node without an "active" key that should be on stays
    // untouched and no line is reported for it.
    if (ActiveOf(node) == active) return;
    node["active"] = active;
    changes.Add(path, active ? "switched on" : "switched off");
}

// --- KitPrefabVariator ----------------------------------------------------------------------------

struct Kit {
    Json* root = nullptr;
    std::string path;
    int selectedType = 0, selectedColor = 0, selectedStyle = 0, selectedPillars = 0;
    bool isDynamicFence = false;
    float fenceLength = 10, fencePillarsFrequency = 2, fenceScaleMultiplier = 18;
    // These pointers lead into the document being edited, so the child lists that hold the types
    // must not grow or shrink while they are in use.
    std::vector<std::pair<Json*, std::string>> types;  // node and its path
};

// Every "[Type]" object under the kit, root included, in hierarchy order. Switched-off types count
// too: the file keeps no editor state, so a type this tool switched off before is still a type.
void CollectTypes(Json& node, const std::string& path, std::vector<std::pair<Json*, std::string>>& out) {
    // The tag may stand anywhere in the name. The search goes on below a match, so a type nested
    // in another type is listed too, after its parent; selectedType indexes this order.
    if (NameOf(node).find("[Type]") != std::string::npos) out.emplace_back(&node, path);
    for (int i = 0, n = ChildCount(node); i < n; ++i) {
        Json* c = Child(node, i);
        CollectTypes(*c, path + "/" + NameOf(*c), out);
    }
}

// Anything out of range goes to 0 and is not taken modulo the count: with 4 entries, 3 stays 3,
// while 4 and -1 both become 0. An empty list also gives 0, so callers still need the null check
// of Child.
int Wrap(int index, int count) { return index < 0 || index >= count ? 0 : index; }

// Switches on child `selected` of `parent` and off the others (except "[Ignore]" ones when asked).
void SelectAmong(Json& parent, int selected, bool keepIgnored, const std::string& path, Changes& changes) {
    for (int i = 0, n = ChildCount(parent); i < n; ++i) {
        Json& c = *Child(parent, i);
        const std::string p = path + "/" + NameOf(c);
        // The selected child is switched on even if it carries the ignore tag; the tag only
        // protects the others from being switched off.
        if (i == selected) SetActive(c, true, p, changes);
        else if (!(keepIgnored && NameOf(c).find("[Ignore]") != std::string::npos)) SetActive(c, false, p, changes);
    }
}

void RefreshPillars(Kit& kit, Json& style, const std::string& stylePath, Json& pillar, const std::string& pillarPath,
                    Changes& changes) {
    // The default length 10 and multiplier 18 give a z scale of about 0.556. A multiplier of 0
    // would divide by zero, so the style then keeps a scale of 1.
    const float zScale = kit.fenceScaleMultiplier != 0 ? kit.fenceLength / kit.fenceScaleMultiplier : 1.f;
    Json scale = Json::array({1, 1, zScale});
    if (!style.contains("scale") || style["scale"] != scale) {
        style["scale"] = scale;
        changes.Add(stylePath, "scaled to (1, 1, " + std::to_string(zScale) + ")");
    }

    // Pillar copies are P without children; the earlier ones go first.
    const int before = ChildCount(pillar);
    // Copied before the pillar's children are replaced, and stripped of them, so the new copies do
    // not carry the old ones along.
    Json prototype = pillar;
    prototype.erase("children");
    std::vector<float> at;
    const float h = kit.fenceLength * 0.5f;
    // Pillars go in pairs to both sides of the centre, and the last pair stands at the ends.
    // Length 10 and frequency 2 give h = 5, n = 3 and a step of 1.667, so six copies at z =
    // ±1.667, ±3.333 and ±5. A frequency of 0.5 gives n = 1 and only the pair at ±5.
    const int n = static_cast<int>(std::floor(kit.fencePillarsFrequency)) + 1;
    if (kit.fencePillarsFrequency > 0) {
        const float step = h / static_cast<float>(n);
        for (int k = 1; k <= n; ++k) {
            at.push_back(step * static_cast<float>(k));
            at.push_back(-step * static_cast<float>(k));
        }
    } else if (kit.fencePillarsFrequency > -1) {
        // From 0 down to just above -1 only the two end pillars remain; at -1 and below there are
        // none.
        at.push_back(h);
        at.push_back(-h);
    }
    Json copies = Json::array();
    const std::string baseId = pillar.contains("id") && pillar["id"].is_string() ? pillar["id"].get<std::string>() : "";
    for (size_t i = 0; i < at.size(); ++i) {
        Json copy = prototype;
        copy.erase("id");
        // Numbered from the pillar's own id, so the copies differ from it and from each other:
        // "post" gives post_pillar0, post_pillar1 and so on. Without an id on the pillar the
        // copies get none either.
        if (!baseId.empty()) copy["id"] = baseId + "_pillar" + std::to_string(i);
        copy["position"] = Json::array({0, 0, at[i]});
        copies.push_back(std::move(copy));
    }
    // With no copies the key is removed instead of leaving an empty list in the file.
    if (copies.empty()) pillar.erase("children");
    else pillar["children"] = std::move(copies);
    // Reported even when the counts are equal, such as 6 -> 6, so a dynamic fence that gets this
    // far counts as changed on each run.
    changes.Add(pillarPath, "pillars laid anew: " + std::to_string(before) + " -> " + std::to_string(at.size()));
}

// Needs at least one entry in kit.types, which Vary guarantees. Each index is wrapped just before
// use and kept in the kit, so StoreSelection later writes the values that were really applied.
void Refresh(Kit& kit, Changes& changes) {
    const int typeCount = static_cast<int>(kit.types.size());
    kit.selectedType = Wrap(kit.selectedType, typeCount);
    // A lone type is left as it is, on or off, because there is nothing to choose between.
    if (typeCount > 1)
        for (int t = 0; t < typeCount; ++t) SetActive(*kit.types[t].first, t == kit.selectedType, kit.types[t].second, changes);
    Json& type = *kit.types[static_cast<size_t>(kit.selectedType)].first;
    const std::string typePath = kit.types[static_cast<size_t>(kit.selectedType)].second;
    if (typeCount > 1) SetActive(type, true, typePath, changes);

    kit.selectedColor = Wrap(kit.selectedColor, ChildCount(type));
    Json* colour = Child(type, kit.selectedColor);
    // A type without inline children has no colours, so the work ends once the type itself is
    // selected.
    if (!colour) return;
    SelectAmong(type, kit.selectedColor, true, typePath, changes);
    const std::string colourPath = typePath + "/" + NameOf(*colour);

    // For an ordinary kit the colour's children are the styles themselves; a dynamic fence has one
    // more level in between.
    if (!kit.isDynamicFence) {
        kit.selectedStyle = Wrap(kit.selectedStyle, ChildCount(*colour));
        SelectAmong(*colour, kit.selectedStyle, false, colourPath, changes);
        return;
    }
    // Found by position, not by name: child 0 holds the styles and child 1 the pillar variants, so
    // swapping them in the file changes their roles.
    Json* styles = Child(*colour, 0);
    Json* pillars = Child(*colour, 1);
    if (!styles || !pillars) {
        changes.Add(colourPath, "a dynamic fence's colour needs two children (styles, pillars); left as it is");
        return;
    }
    const std::string stylesPath = colourPath + "/" + NameOf(*styles), pillarsPath = colourPath + "/" + NameOf(*pillars);
    kit.selectedStyle = Wrap(kit.selectedStyle, ChildCount(*styles));
    kit.selectedPillars = Wrap(kit.selectedPillars, ChildCount(*pillars));
    SelectAmong(*styles, kit.selectedStyle, false, stylesPath, changes);
    SelectAmong(*pillars, kit.selectedPillars, false, pillarsPath, changes);
    Json* style = Child(*styles, kit.selectedStyle);
    Json* pillar = Child(*pillars, kit.selectedPillars);
    if (style && pillar)
        RefreshPillars(kit, *style, stylesPath + "/" + NameOf(*style), *pillar, pillarsPath + "/" + NameOf(*pillar), changes);
}

// Draws type, then colour, then style, each range depending on the draw before it, so this order
// has to stay for a seed to repeat its result. The type is used as an index at once, which relies
// on Range leaving out its upper bound. The pillar variant is not drawn and stays as authored.
void RandomPrefab(Kit& kit, engine::Random& random) {
    kit.selectedType = random.Range(0, static_cast<int>(kit.types.size()));
    Json& type = *kit.types[static_cast<size_t>(kit.selectedType)].first;
    kit.selectedColor = random.Range(0, ChildCount(type));
    Json* colour = Child(type, kit.selectedColor);
    if (!colour) return;
    Json* styles = kit.isDynamicFence ? Child(*colour, 0) : colour;
    kit.selectedStyle = styles ? random.Range(0, ChildCount(*styles)) : 0;
}

// Writes the selection back, so the file says what it shows.
void StoreSelection(const Kit& kit, Json& node, const std::string& path, Changes& changes) {
    for (Json& c : node["components"]) {
        if (!c.is_object() || c.value("type", "") != "KitPrefabVariator") continue;
        for (auto [field, value] : {std::pair{"selectedType", kit.selectedType}, std::pair{"selectedColor", kit.selectedColor},
                                    std::pair{"selectedStyle", kit.selectedStyle}, std::pair{"selectedPillars", kit.selectedPillars}}) {
            // A missing field reads as 0, so a selection of 0 adds no key to a file that left it
            // out.
            if (FieldOr<int>(c, field, 0) == value) continue;
            c[field] = value;
            changes.Add(path, std::string(field) + " set to " + std::to_string(value));
        }
        return;
    }
}

// Walks down from `node` and applies the first kit met on each branch. The generator is shared by
// the whole walk, so with a seed the draw for one kit depends on the kits before it.
void Vary(Json& node, const std::string& path, bool random, engine::Random& rng, Changes& changes) {
    if (const Json* comp = FindComponent(node, "KitPrefabVariator")) {
        Kit kit;
        kit.root = &node;
        kit.path = path;
        kit.selectedType = FieldOr<int>(*comp, "selectedType", 0);
        kit.selectedColor = FieldOr<int>(*comp, "selectedColor", 0);
        kit.selectedStyle = FieldOr<int>(*comp, "selectedStyle", 0);
        kit.selectedPillars = FieldOr<int>(*comp, "selectedPillars", 0);
        kit.isDynamicFence = FieldOr<bool>(*comp, "isDynamicFence", false);
        kit.fenceLength = FieldOr<float>(*comp, "fenceLength", 10);
        kit.fencePillarsFrequency = FieldOr<float>(*comp, "fencePillarsFrequency", 2);
        kit.fenceScaleMultiplier = FieldOr<float>(*comp, "fenceScaleMultiplier", 18);
        // Children gives null for a prefab instance, so there is nothing here to switch; only a
        // note is added.
        if (node.contains("prefab")) {
            changes.Add(path, "a kit inside a prefab instance is the prefab's; vary the prefab file");
            return;
        }
        CollectTypes(node, path, kit.types);
        // A kit without tagged objects acts as its own single type, so its direct children are the
        // colours.
        if (kit.types.empty()) kit.types.emplace_back(&node, path);
        if (random) RandomPrefab(kit, rng);
        Refresh(kit, changes);
        StoreSelection(kit, node, path, changes);
        return;  // a kit's parts are not kits of their own
    }
    for (int i = 0, n = ChildCount(node); i < n; ++i) {
        Json& c = *Child(node, i);
        Vary(c, path + "/" + NameOf(c), random, rng, changes);
    }
}

// --- DeleteChild ----------------------------------------------------------------------------------

// Deletes the descendants of `node` not active in the hierarchy; `activeAbove` is whether `node` is.
void DeleteInactive(Json& node, bool activeAbove, const std::string& path, Changes& changes) {
    Json* children = Children(node);
    if (!children) return;
    // The index moves on only when a child is kept. After erasing entry 0 of [A, B], B sits at 0
    // and is looked at next; stepping on would skip it.
    for (size_t i = 0; i < children->size();) {
        Json& c = (*children)[i];
        const std::string p = path + "/" + NameOf(c);
        // When the parent is inactive, every inline child goes whatever its own flag says. A
        // deleted branch gives one line, for its top node.
        const bool active = activeAbove && ActiveOf(c);
        if (!active) {
            changes.Add(p, "deleted (not active in the hierarchy)");
            children->erase(i);
            continue;
        }
        DeleteInactive(c, true, p, changes);
        ++i;
    }
}

void Prune(Json& node, bool activeAbove, const std::string& path, Changes& changes) {
    const bool active = activeAbove && ActiveOf(node);
    // The object carrying the component is itself kept, even when inactive. The walk stops here
    // because DeleteInactive has already covered everything below.
    if (FindComponent(node, "DeleteChild")) {
        DeleteInactive(node, active, path, changes);
        return;
    }
    for (int i = 0, n = ChildCount(node); i < n; ++i) {
        Json& c = *Child(node, i);
        Prune(c, active, path + "/" + NameOf(c), changes);
    }
}

// The indentation of the file as written, so a rewrite keeps its look.
int IndentOf(const std::string& text) {
    const size_t nl = text.find('\n');
    if (nl == std::string::npos) return 1;
    size_t n = 0;
    while (nl + 1 + n < text.size() && text[nl + 1 + n] == ' ') ++n;
    return n == 0 ? 1 : static_cast<int>(n);
}

// With a null `doc` the file on disk is checked, otherwise the edited document is built into a
// throwaway scene. Errors are appended, so success means that this call added none, whatever the
// list held before.
bool Validates(engine::Runtime& rt, engine::AssetDatabase& db, const std::string& rel, const nlohmann::json* doc,
               std::vector<engine::AssetError>& errors) {
    const size_t before = errors.size();
    if (!doc) {
        engine::SceneLoader::Validate(db, rel, errors);
        return errors.size() == before;
    }
    engine::Scene scratch("scene-tool", -1);
    // The batch is discarded at the end, so the objects built for the check are not activated. The
    // discard has to be reached on both branches below.
    rt.BeginActivationBatch();
    if (doc->value("type", "") == "Scene") {
        engine::SceneLoader::BuildScene(*doc, rel, scratch, db, errors);
    } else {
        engine::ObjectScope scope;
        engine::LoadContext ctx(rel, errors, &db);
        ctx.SetScope(&scope);
        engine::LoadContext::Key kr(ctx, "root");
        engine::SceneLoader::BuildObject((*doc)["root"], nullptr, scratch, scope, ctx, 1);
        // Run after the whole tree is built, so that a reference may point to an object that comes
        // later in the file.
        ctx.RunFixups();
    }
    rt.DiscardActivationBatch();
    return errors.size() == before;
}

}  // namespace

// Returns 0 when the file was written, when there was nothing to do and after a dry run, and 1 for
// each refusal. The file is checked before the edit and the result after it, and writing is the
// last step, so an early return leaves it as it was.
int RunSceneTool(const Options& o) {
    const char* verb = o.sceneVary ? "vary" : "prune";
    Options quiet = o;
    auto rt = StartEngine(quiet, false);
    if (!rt) return 1;

    std::error_code ec;
    const fs::path file = fs::absolute(o.sceneFile, ec);
    if (ec || !fs::is_regular_file(file, ec)) {
        std::cerr << o.sceneFile << ": not a regular file\n";
        return 1;
    }
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size > k_maxSceneBytes) {
        std::cerr << o.sceneFile << ": larger than " << (k_maxSceneBytes >> 20) << " MiB\n";
        return 1;
    }
    // Links are resolved first, so the asset root is looked up from the file's real place and the
    // replacement is written there, not over a link.
    const fs::path canon = fs::weakly_canonical(file);
    const fs::path base = RootFor(canon, canon.parent_path());
    // The path inside the asset root, with forward slashes: /g/assets/scenes/a.json under
    // /g/assets becomes scenes/a.json.
    const std::string rel = canon.lexically_relative(base).generic_string();
    engine::AssetDatabase db(base);

    std::vector<engine::AssetError> errors;
    if (!Validates(*rt, db, rel, nullptr, errors)) {
        for (auto& e : errors) std::cerr << e.ToString() << "\n";
        std::cerr << o.sceneFile << ": does not validate; not changed\n";
        return 1;
    }
    std::string text, readError;
    if (!engine::ReadFile(canon, text, &readError)) {
        std::cerr << o.sceneFile << ": " << readError << "\n";
        return 1;
    }
    // Parsed without exceptions: bad text gives a value that is not an object and ends in the type
    // error below. The ordered form keeps the keys in the file's order for the rewrite.
    Json doc = Json::parse(text, nullptr, false);
    const std::string type = doc.is_object() ? doc.value("type", "") : "";
    if (type != "Scene" && type != "Prefab") {
        std::cerr << o.sceneFile << ": /type: a scene or a prefab file is needed\n";
        return 1;
    }

    Changes changes{o.sceneFile, {}};
    // Without a seed the clock supplies one, so two runs may draw differently. Only --random makes
    // use of the generator.
    engine::Random rng(o.seed ? *o.seed
                              : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto visit = [&](Json& root) {
        const std::string path = "/" + NameOf(root);
        if (o.sceneVary) Vary(root, path, o.sceneRandom, rng, changes);
        else Prune(root, true, path, changes);
    };
    if (type == "Scene" && doc.contains("objects") && doc["objects"].is_array())
        for (Json& root : doc["objects"]) visit(root);
    else if (type == "Prefab" && doc.contains("root") && doc["root"].is_object())
        visit(doc["root"]);

    // Printed before the result is checked, so the lines also appear when the change is then
    // refused, and help to find which one caused it.
    for (auto& line : changes.lines) std::cout << line << "\n";
    if (changes.lines.empty()) {
        std::cout << o.sceneFile << ": nothing to " << verb << "\n";
        return 0;
    }
    // The loader takes the plain JSON type, so the ordered document is converted by way of its
    // text; only this copy loses the key order.
    const nlohmann::json plain = nlohmann::json::parse(doc.dump());
    if (!Validates(*rt, db, rel, &plain, errors)) {
        for (auto& e : errors) std::cerr << e.ToString() << "\n";
        std::cerr << o.sceneFile << ": the result would not validate; not changed\n";
        return 1;
    }
    // Comes after the second check, so a dry run also reports a result that would be refused.
    if (o.sceneDryRun) {
        std::cout << changes.lines.size() << " changes (dry run, not written)\n";
        return 0;
    }
    std::string out = doc.dump(IndentOf(text), ' ', false, nlohmann::json::error_handler_t::replace);
    out += "\n";
    std::string writeError;
    if (!engine::WriteFileAtomic(canon, out, &writeError)) {
        std::cerr << o.sceneFile << ": " << writeError << "\n";
        return 1;
    }
    std::cout << changes.lines.size() << " changes written\n";
    return 0;
}
