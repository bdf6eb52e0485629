// stride validate: builds every scene, prefab and settings asset without running any game code and
// prints every error as `file: json/path: what is wrong`. Exit 1 if any.

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/assets/Asset.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/input/Replay.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

const char* const k_assetFolders[] = {"scenes", "prefabs", "settings", "input", "audio", "animators"};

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
    std::error_code rootError;
    fs::path root = fs::weakly_canonical(rt->assetRoot(), rootError);
    if (rootError) root = rt->assetRoot();

    std::vector<fs::path> files;
    std::vector<std::string> problems;
    if (o.validatePaths.empty()) Collect(root, files, problems);
    for (auto& p : o.validatePaths) Collect(p, files, problems);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::vector<engine::AssetError> errors;
    size_t checked = 0;
    for (const fs::path& f : files) {
        std::error_code ec;
        fs::path canon = fs::weakly_canonical(f, ec);
        if (ec) canon = f;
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
            engine::SceneManager& sm = rt->sceneManager();
            size_t before = errors.size();
            if (sm.LoadBuildList(errors) && errors.size() == before)
                for (size_t i = 0; i < sm.buildList().size(); ++i)
                    if (!fs::is_regular_file(base / "scenes" / (sm.buildList()[i] + ".json")))
                        errors.push_back({relText, "/scenes/" + std::to_string(i),
                                          "no scene file scenes/" + sm.buildList()[i] + ".json"});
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
