// stride validate: builds every scene, prefab and settings asset without running any game code and
// prints every error as `file: json/path: what is wrong`. Exit 1 if any.

#include "app/Options.h"
#include "app/Setup.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/input/Replay.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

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

void Collect(const fs::path& path, std::vector<fs::path>& out, std::vector<std::string>& problems) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") out.push_back(fs::absolute(it->path()));
    } else if (fs::is_regular_file(path, ec)) {
        out.push_back(fs::absolute(path));
    } else {
        problems.push_back(path.string() + ": no such file or folder");
    }
}

}  // namespace

int RunValidate(const Options& o) {
    Options quiet = o;
    auto rt = StartEngine(quiet, false);
    if (!rt) return 1;
    const fs::path root = fs::weakly_canonical(rt->assetRoot());

    std::vector<fs::path> files;
    std::vector<std::string> problems;
    if (o.validatePaths.empty()) Collect(root, files, problems);
    for (auto& p : o.validatePaths) Collect(p, files, problems);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::vector<engine::AssetError> errors;
    size_t checked = 0;
    for (const fs::path& f : files) {
        fs::path canon = fs::weakly_canonical(f);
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
        } else if (!rel.empty() && *rel.begin() == "replays") {
            engine::Replay::Load(canon, errors);  // recorded input, not an asset
        } else {
            engine::SceneLoader::Validate(db, relText, errors);
        }
        // Name files as the user can open them: relative to the working folder when inside it.
        for (size_t i = first; i < errors.size(); ++i) {
            fs::path shown = (base / errors[i].file).lexically_relative(fs::current_path());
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
