// stride validate: builds every scene, prefab and settings asset without running any game code, reads
// every replay and checks the build list, and prints every error as `file: json/path: what is wrong`.
// Exit 1 if any. A file is checked against the asset folder it lies in, so a folder given by path and
// the same folder given with --assets report the same.

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneLoader.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/input/Replay.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

const char* const k_assetFolders[] = {"scenes", "prefabs", "settings", "input", "audio", "anim", "materials", "replays"};
const char* const k_buildListUsage = "expected {\"scenes\": [\"splash\", \"menu\", ...]}";

// The asset root of a file outside the configured one: the parent of its nearest asset folder.
fs::path RootFor(const fs::path& file, const fs::path& fallback) {
    for (fs::path p = file.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        for (const char* f : k_assetFolders)
            if (p.filename() == f) return p.parent_path();
    return fallback;
}

// The .json files under a folder. A folder that cannot be listed is a problem of its own, not the
// silent end of the walk; links to folders are not followed (no loops), nothing here throws.
void CollectFolder(const fs::path& folder, std::vector<fs::path>& out, std::vector<std::string>& problems) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        problems.push_back(folder.string() + ": cannot read folder: " + ec.message());
        return;
    }
    std::vector<fs::path> folders;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code sec;
        const fs::file_status st = it->symlink_status(sec);
        if (sec) continue;  // vanished meanwhile
        if (fs::is_directory(st)) folders.push_back(it->path());
        else if (it->path().extension() == ".json" && fs::is_regular_file(it->path(), sec)) out.push_back(fs::absolute(it->path()));
    }
    if (ec) problems.push_back(folder.string() + ": cannot read folder: " + ec.message());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& f : folders) CollectFolder(f, out, problems);
}

void Collect(const fs::path& path, std::vector<fs::path>& out, std::vector<std::string>& problems) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) {
        CollectFolder(path, out, problems);
    } else if (fs::is_regular_file(st)) {
        out.push_back(fs::absolute(path, ec));
    } else if (st.type() == fs::file_type::not_found || ec) {
        problems.push_back(path.string() + ": no such file or folder");
    } else {
        problems.push_back(path.string() + ": not a regular file or folder");
    }
}

std::string Pointer(const std::string& key) { return (nlohmann::json::json_pointer() / key).to_string(); }

// The build list names scenes under scenes/, each once; index 0 is where the game starts. The scene
// files it names go to `named`, to be checked like any other file.
void CheckBuildList(engine::AssetDatabase& db, const std::string& file, std::vector<fs::path>& named,
                    std::vector<engine::AssetError>& errors) {
    nlohmann::json doc;
    if (!engine::SceneLoader::ReadJson(db, file, doc, errors)) return;
    if (!doc.is_object()) {
        errors.push_back({file, "", k_buildListUsage});
        return;
    }
    for (const auto& item : doc.items())
        if (item.key() != "scenes") errors.push_back({file, Pointer(item.key()), "unknown field \"" + item.key() + "\" of the build list"});
    const auto list = doc.find("scenes");
    if (list == doc.end() || !list->is_array()) {
        errors.push_back({file, "/scenes", k_buildListUsage});
        return;
    }
    if (list->empty()) errors.push_back({file, "/scenes", "the build list names no scene; the game starts at index 0"});
    std::map<std::string, size_t> firstAt;
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string at = "/scenes/" + std::to_string(i);
        const nlohmann::json& entry = (*list)[i];
        if (!entry.is_string()) {
            errors.push_back({file, at, "expected a scene name"});
            continue;
        }
        const std::string name = entry.get<std::string>();
        std::string scene;
        if (name.empty() || !engine::NormalizeAssetPath("scenes/" + name + ".json", scene) || !scene.starts_with("scenes/")) {
            errors.push_back({file, at, "scene name \"" + name + "\" must name a file inside scenes/"});
            continue;
        }
        if (const auto [it, first] = firstAt.emplace(scene, i); !first) {
            errors.push_back({file, at, "\"" + name + "\" is on the build list twice (first at /scenes/" + std::to_string(it->second) + ")"});
            continue;
        }
        const fs::path path = db.Resolve(scene);
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) errors.push_back({file, at, "no scene file " + scene});
        else named.push_back(fs::absolute(path));
    }
}

// Recorded input, wherever it lies: a JSON object without "type" that has "steps".
bool LooksLikeReplay(const fs::path& file) {
    nlohmann::json doc;
    std::string error;
    return engine::ReadJsonFile(file, doc, error) && doc.is_object() && !doc.contains("type") && doc.contains("steps");
}

}  // namespace

int RunValidate(const Options& o) {
    Options quiet = o;
    auto rt = StartEngine(quiet, false);
    if (!rt) return 1;
    // A picture is checked whole, not only its header as a run reads it at first.
    engine::Texture::SetDecodeAtLoad(true);
    std::error_code rootError;
    fs::path root = fs::weakly_canonical(rt->assetRoot(), rootError);
    if (rootError) root = rt->assetRoot();

    std::vector<fs::path> files;
    std::vector<std::string> problems;
    if (o.validatePaths.empty()) Collect(root, files, problems);
    for (auto& p : o.validatePaths) Collect(p, files, problems);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::set<fs::path> queued;
    // Never throws: a path that cannot be made canonical (a folder of /proc) stands for itself.
    auto canonical = [](const fs::path& p) {
        std::error_code ec;
        fs::path c = fs::weakly_canonical(p, ec);
        return ec ? p : c;
    };
    for (const fs::path& f : files) queued.insert(canonical(f));

    std::vector<engine::AssetError> errors;
    size_t checked = 0;
    // Scenes named by a build list join the end of the queue unless already on it.
    for (size_t n = 0; n < files.size(); ++n) {
        const fs::path canon = canonical(files[n]);
        fs::path base = root;
        auto rel = canon.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") {
            base = RootFor(canon, canon.parent_path());
            rel = canon.lexically_relative(base);
        }
        engine::AssetDatabase db(base);
        const std::string relText = rel.generic_string();
        const size_t first = errors.size();
        if (relText == "scenes/build.json") {
            std::vector<fs::path> named;
            CheckBuildList(db, relText, named, errors);
            for (const fs::path& scene : named)
                if (queued.insert(canonical(scene)).second) files.push_back(scene);
        } else if ((!rel.empty() && *rel.begin() == "replays") || (canon.extension() == ".json" && LooksLikeReplay(canon))) {
            engine::Replay::Load(canon, errors);  // recorded input, not an asset
        } else if (canon.extension() != ".json") {
            // Sounds and pictures load through their own loaders; anything else is no asset.
            db.Load(relText, errors);
        } else {
            engine::SceneLoader::Validate(db, relText, errors);
        }
        // Name files as the user can open them: relative to the working folder when inside it.
        for (size_t i = first; i < errors.size(); ++i) {
            std::error_code cwdError;
            const fs::path cwd = fs::current_path(cwdError);
            fs::path shown = cwdError ? fs::path() : (base / errors[i].file).lexically_relative(cwd);
            if (!shown.empty() && *shown.begin() != "..") errors[i].file = shown.generic_string();
            else errors[i].file = (base / errors[i].file).generic_string();
        }
        ++checked;
    }
    for (auto& p : problems) std::cout << p << "\n";
    for (auto& e : errors) std::cout << e.ToString() << "\n";
    const size_t n = errors.size() + problems.size();
    std::cout << checked << " files checked, " << n << (n == 1 ? " error" : " errors") << "\n";
    return n ? 1 : 0;
}
