#pragma once
// Assets by path relative to the asset root: loaded once, owned here. The loaders of kinds that are not
// settings classes are listed in AssetLoaders.h, one per file extension or JSON "type".

#include "engine/assets/Asset.h"
#include "engine/assets/AssetError.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class AssetDatabase {
public:
    // Builds an asset from a file; errors go to the list with the file's relative path.
    using Loader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file, const std::string& relPath,
                                                        std::vector<AssetError>& errors)>;
    explicit AssetDatabase(std::filesystem::path root);
    ~AssetDatabase();

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path Resolve(std::string_view relPath) const;

    // Loads once per path; later calls return the same object (or null again, without repeating errors).
    // Problems inside the file are reported against it; a path that is invalid or names no file is
    // reported through `missing` when given (so the referring place can name it), else as an error.
    Asset* Load(std::string_view relPath, std::vector<AssetError>& errors, std::string* missing = nullptr);
    template <class T>
    T* Load(std::string_view relPath, std::vector<AssetError>& errors, std::string* missing = nullptr) {
        return dynamic_cast<T*>(Load(relPath, errors, missing));
    }
    // Files under `prefix` (for example "input/") load from `folder` instead when a copy is there (the
    // player's own bindings in the data folder); a copy that is not a regular file of at most 1 MiB or
    // does not read is logged and the shipped file is used.
    void SetOverrideFolder(std::filesystem::path folder, std::string prefix);
    // Where the copy of `relPath` goes; empty when the path cannot have one.
    std::filesystem::path OverridePath(std::string_view relPath) const;
    // The file a path loads from now: the copy when there is one, else the shipped file.
    std::filesystem::path SourceOf(std::string_view relPath) const;

    // Takes ownership of an asset made in code (tests, generated content) under a path.
    Asset* Add(std::string relPath, std::unique_ptr<Asset> asset);
    void Clear();

private:
    std::unique_ptr<Asset> LoadFile(const std::filesystem::path& file, const std::string& norm, std::vector<AssetError>& errors);
    bool UsableCopy(const std::filesystem::path& file) const;

    std::filesystem::path m_root;
    std::filesystem::path m_overrideFolder;
    std::string m_overridePrefix;
    std::unordered_map<std::string, std::unique_ptr<Asset>> m_loaded;
};

// Normalises "a/./b//c.json" and rejects paths that leave the asset root ("../x", "/etc/x").
bool NormalizeAssetPath(std::string_view in, std::string& out);

}  // namespace engine
