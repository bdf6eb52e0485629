#pragma once
// The loaders of asset kinds that are not settings classes, by file extension or JSON "type": one list,
// read by AssetDatabase. Each is defined beside the kind it reads.

#include "engine/assets/AssetDatabase.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine::detail {

std::unique_ptr<Asset> LoadExecutionOrderFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
std::unique_ptr<Asset> LoadInputActionsFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
std::unique_ptr<Asset> LoadAnimatorControllerFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
std::unique_ptr<Asset> LoadWavFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
std::unique_ptr<Asset> LoadServicesFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
std::unique_ptr<Asset> LoadGeneratedTextureFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
std::unique_ptr<Asset> LoadPngFile(const std::filesystem::path& file, const std::string& rel, std::vector<AssetError>& errors);
// Kinds read from the JSON document the database has already parsed (to find its "type"), so that the
// file is parsed once.
std::unique_ptr<Asset> LoadPrefabDocument(nlohmann::json doc, const std::string& rel, std::vector<AssetError>& errors);

}  // namespace engine::detail
