/*
 * Turns paths relative to the asset root into shared Asset objects and owns them in m_loaded. Load
 * normalises the path, looks in the map, then tries the player's copy from the override folder and
 * after it the shipped file. LoadFile chooses a loader by file extension; a .json file without one
 * goes on to LoadJsonAsset, which chooses by its "type" and fills settings classes field by field
 * from the registry. Reading a field that refers to another asset calls Load again on the same
 * database, so Load has to work while an outer Load is still running.
 */
#include "engine/assets/AssetDatabase.h"

#include "engine/assets/AssetLoaders.h"
#include "engine/core/Log.h"

#include "engine/assets/Schema.h"
#include "engine/core/FileIO.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// File extensions (with the dot, as path::extension() gives them) and JSON "type" names share this
// table. It is built at the first call, so it does not depend on the order in which static objects
// are initialised.
std::unordered_map<std::string, AssetDatabase::Loader>& Loaders() {
    static std::unordered_map<std::string, AssetDatabase::Loader> m = {
        {"ExecutionOrder", detail::LoadExecutionOrderFile},
        {"InputActions", detail::LoadInputActionsFile},
        {"AnimatorController", detail::LoadAnimatorControllerFile},
        {"Services", detail::LoadServicesFile},
        {"GeneratedTexture", detail::LoadGeneratedTextureFile},
        {".wav", detail::LoadWavFile},
        {".png", detail::LoadPngFile},
    };
    return m;
}

// Settings assets: {"type": "PlayerStats", ...fields}. Other JSON kinds register a loader for their type.
std::unique_ptr<Asset> LoadJsonAsset(const std::filesystem::path& file, const std::string& rel,
                                     std::vector<AssetError>& errors, AssetDatabase* db) {
    std::string text, err;
    if (!ReadFile(file, text, &err)) {
        errors.push_back({rel, "", err});
        return nullptr;
    }
    nlohmann::json j;
    if (!ParseJson(text, j, err)) {
        errors.push_back({rel, "", err});
        return nullptr;
    }
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        errors.push_back({rel, "/type", "an asset file needs \"type\": \"ClassName\""});
        return nullptr;
    }
    const std::string type = j["type"].get<std::string>();
    // A prefab is read from the document parsed here; other kinds read their file themselves.
    if (type == "Prefab") return detail::LoadPrefabDocument(std::move(j), rel, errors);
    // The table is asked before the registry, so a type found in both, such as GeneratedTexture,
    // is read by its own loader.
    auto custom = Loaders().find(type);
    if (custom != Loaders().end()) return custom->second(file, rel, errors);
    const ClassInfo* info = Registry::Get().FindLoose(type);
    if (!info || info->kind != ClassKind::Asset || info->abstract()) {
        errors.push_back({rel, "/type", "unknown asset class \"" + type + "\""});
        return nullptr;
    }
    std::unique_ptr<Object> obj = info->create();
    std::unique_ptr<Asset> asset(dynamic_cast<Asset*>(obj.release()));
    if (!asset) return nullptr;
    LoadContext ctx(rel, errors, db);
    // The list may already hold errors of other files, so success is judged by whether it grew.
    // One bad field rejects the whole asset instead of handing out a half-filled one.
    size_t before = errors.size();
    ReadFields(*info, static_cast<Object*>(asset.get()), j, ctx, {"type"});
    // Fix-ups point to ctx and into the asset, so they run while both are alive, and before the
    // error count is compared so that their errors count too.
    ctx.RunFixups();
    if (errors.size() != before) return nullptr;
    return asset;
}
}  // namespace

AssetDatabase::AssetDatabase(std::filesystem::path root) : m_root(std::move(root)) {}
AssetDatabase::~AssetDatabase() = default;

// Splits at each slash, drops empty and "." parts and joins the rest: "./ui//x.png" gives the
// parts "ui" and "x.png", hence "ui/x.png". Any ".." is refused, even in "a/../b", which would
// stay inside. On false, out is empty.
bool NormalizeAssetPath(std::string_view in, std::string& out) {
    out.clear();
    if (in.empty() || in[0] == '/' || in.find('\\') != std::string_view::npos || in.find('\0') != std::string_view::npos)
        return false;
    std::vector<std::string_view> parts;
    size_t i = 0;
    // The test is <= so that a path ending in a slash gets one last, empty part; substr allows a
    // start equal to the size.
    while (i <= in.size()) {
        size_t j = in.find('/', i);
        if (j == std::string_view::npos) j = in.size();
        std::string_view part = in.substr(i, j - i);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        i = j + 1;
    }
    // Paths such as "." or "./" name the root itself, not a file.
    if (parts.empty()) return false;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    return true;
}

// Gives an empty path for an invalid one and does not check that the file exists.
std::filesystem::path AssetDatabase::Resolve(std::string_view relPath) const {
    std::string norm;
    if (!NormalizeAssetPath(relPath, norm)) return {};
    return m_root / norm;
}

Asset* AssetDatabase::Load(std::string_view relPath, std::vector<AssetError>& errors, std::string* missing) {
    auto report = [&](const std::string& what) {
        if (missing) *missing = what;
        else errors.push_back({std::string(relPath), "", what});
    };
    std::string norm;
    if (!NormalizeAssetPath(relPath, norm)) {
        report("asset path \"" + std::string(relPath) + "\" must be relative to the asset folder and stay inside it");
        return nullptr;
    }
    auto it = m_loaded.find(norm);
    // A null entry is a remembered failure: the caller gets null with neither an error nor
    // `missing` set.
    if (it != m_loaded.end()) return it->second.get();
    std::filesystem::path file = m_root / norm;
    std::unique_ptr<Asset> asset;
    std::error_code ec;
    const std::filesystem::path copy = OverridePath(norm);
    if (!copy.empty() && std::filesystem::exists(copy, ec)) {
        // Errors of the copy stay out of the caller's list, where they would count against an
        // asset that may still load from the shipped file.
        std::vector<AssetError> copyErrors;
        if (UsableCopy(copy)) asset = LoadFile(copy, norm, copyErrors);
        else copyErrors.push_back({copy.string(), "", "not a regular file of at most 1 MiB"});
        for (const AssetError& e : copyErrors) Log::Error(e.ToString());
        if (!asset) Log::Warning("The copy " + copy.string() + " cannot be used; " + norm + " loads as shipped");
    }
    if (asset) {
        // The player's copy.
    } else if (!std::filesystem::is_regular_file(file, ec)) {
        // Not remembered: the file may still appear (tools write assets while the game runs).
        report("no asset file \"" + norm + "\" in " + m_root.string());
        return nullptr;
    } else {
        asset = LoadFile(file, norm, errors);
    }
    if (asset) asset->m_path = norm;
    // Failures are remembered too, so a broken asset is reported once, not at every reference.
    Asset* raw = asset.get();
    // Stored with a fresh lookup because loading may have added other assets to the map meanwhile.
    // The raw pointer is taken first, as the move empties `asset`.
    m_loaded[norm] = std::move(asset);
    return raw;
}

std::unique_ptr<Asset> AssetDatabase::LoadFile(const std::filesystem::path& file, const std::string& norm,
                                               std::vector<AssetError>& errors) {
    // Extensions are compared exactly, so ".PNG" does not find the ".png" loader.
    std::string ext = file.extension().string();
    auto loader = Loaders().find(ext);
    if (loader != Loaders().end()) return loader->second(file, norm, errors);
    if (ext == ".json") return LoadJsonAsset(file, norm, errors, this);
    errors.push_back({norm, "", "no loader for files of type \"" + ext + "\""});
    return nullptr;
}

bool AssetDatabase::UsableCopy(const std::filesystem::path& file) const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    return !ec && size <= (1u << 20);
}

// Affects later loads only; assets already in m_loaded stay as they are. The prefix is compared as
// plain text, so "input" without a slash would match "inputs/a.json" as well.
void AssetDatabase::SetOverrideFolder(std::filesystem::path folder, std::string prefix) {
    m_overrideFolder = std::move(folder);
    m_overridePrefix = std::move(prefix);
}

std::filesystem::path AssetDatabase::OverridePath(std::string_view relPath) const {
    std::string norm;
    // rfind with position 0 can match only at the start, which makes it a starts-with test.
    if (m_overrideFolder.empty() || !NormalizeAssetPath(relPath, norm) || norm.rfind(m_overridePrefix, 0) != 0) return {};
    return m_overrideFolder / norm;
}

std::filesystem::path AssetDatabase::SourceOf(std::string_view relPath) const {
    const std::filesystem::path copy = OverridePath(relPath);
    std::error_code ec;
    if (!copy.empty() && UsableCopy(copy)) return copy;
    return Resolve(relPath);
}

// The asset must not be null. The path is stored as given while Load looks up the normalised form,
// so pass it normalised. An asset already held under that path is destroyed.
Asset* AssetDatabase::Add(std::string relPath, std::unique_ptr<Asset> asset) {
    asset->m_path = relPath;
    Asset* raw = asset.get();
    m_loaded[std::move(relPath)] = std::move(asset);
    return raw;
}

// Also forgets remembered failures, so the next Load reads the files again. Raw pointers from Load
// and Add dangle afterwards.
void AssetDatabase::Clear() { m_loaded.clear(); }

}  // namespace engine
