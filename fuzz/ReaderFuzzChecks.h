#pragma once
// What every input to the engine's readers must satisfy, shared by their fuzz targets and by the test
// that replays the corpus: the reader ends (no crash, hang or unbounded memory, which the sanitizers
// and libFuzzer catch) and what it returns is consistent. Returns what went wrong, empty when nothing.

#include "engine/assets/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/Replay.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reader_fuzz {

namespace fs = std::filesystem;

// A private folder for the readers that take files; removed at exit.
inline const fs::path& Scratch() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "stride-fuzz-XXXXXX").string();
        fs::path made = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return made;
    }();
    return dir;
}

inline void Quiet() {
    static const bool once = [] {
        engine::Log::SetStderr(false);
        return true;
    }();
    (void)once;
}

// A preference file of any content: loading it ends, and the store it then writes reads back cleanly.
inline std::string CheckPreferences(std::string_view input) {
    Quiet();
    const fs::path folder = Scratch() / "prefs";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path file = folder / engine::Preferences::k_defaultFileName;
    {
        std::ofstream out(file, std::ios::binary);  // not flushed to disk: this is not a save
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!out) return "cannot write the input";
    }

    engine::Preferences::ResetForTests();
    engine::Preferences::Load(file, engine::Preferences::LoadMode::ReadOnly);
    const std::string readOnlyProblem = engine::Preferences::LoadProblem();
    if (!fs::exists(file)) return "a read-only load moved the file";

    engine::Preferences::ResetForTests();
    engine::Preferences::Load(file);
    if (engine::Preferences::LoadProblem() != readOnlyProblem) return "read-only and normal loads disagree";
    const bool damaged = !readOnlyProblem.empty();
    engine::Preferences::SetInt("fuzz.written", 1);
    if (!engine::Preferences::Save()) return damaged ? "" : "a clean store could not be saved";
    engine::Preferences::ResetForTests();
    engine::Preferences::Load(file);
    const std::string again = engine::Preferences::LoadProblem();
    engine::Preferences::ResetForTests();
    if (!again.empty()) return "the store written after the load does not read back: " + again;
    return "";
}

// The runtime the scene and prefab readers build into, over an asset folder with a few prefabs.
inline std::unique_ptr<engine::Runtime>& SceneRuntimeSlot() {
    static std::unique_ptr<engine::Runtime> rt;
    return rt;
}

// The corpus test ends it, so that tests after it in the same process make their own.
inline void ReleaseSceneRuntime() { SceneRuntimeSlot().reset(); }

inline engine::Runtime& SceneRuntime() {
    std::unique_ptr<engine::Runtime>& rt = SceneRuntimeSlot();
    if (!rt) {
        Quiet();
        const fs::path assets = Scratch() / "assets";
        fs::create_directories(assets / "prefabs");
        engine::WriteFileAtomic(assets / "prefabs" / "a.json",
                                R"({"type": "Prefab", "root": {"name": "A", "children": [{"name": "Child"}]}})");
        engine::WriteFileAtomic(assets / "prefabs" / "pair.json",
                                R"({"type": "Prefab", "root": {"children": [{"prefab": "prefabs/a.json"}, {"prefab": "prefabs/a.json"}]}})");
        engine::WriteFileAtomic(assets / "prefabs" / "self.json",
                                R"({"type": "Prefab", "root": {"children": [{"prefab": "prefabs/self.json"}]}})");
        rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{assets});
    }
    return *rt;
}

// Builds `doc` as a scene without running anything; a build that reports success has no errors.
inline std::string BuildScene(const nlohmann::json& doc, const std::string& file) {
    engine::Runtime& rt = SceneRuntime();
    engine::Scene scratch("fuzz", -1);
    std::vector<engine::AssetError> errors;
    rt.BeginActivationBatch();
    const bool ok = engine::SceneLoader::BuildScene(doc, file, scratch, rt.assets(), errors);
    rt.DiscardActivationBatch();
    if (ok != errors.empty()) return "the build's result and its errors disagree";
    for (const auto& e : errors)
        if (e.file.empty() || e.message.empty()) return "an error without file or message: " + e.ToString();
    return "";
}

inline std::string CheckScene(std::string_view input) {
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJson(input, doc, error)) return error.empty() ? "refused without a reason" : "";
    return BuildScene(doc, "scenes/fuzz.json");
}

// The input as a prefab file, instantiated twice by a scene (so that it may also name itself).
inline std::string CheckPrefab(std::string_view input) {
    engine::Runtime& rt = SceneRuntime();
    {
        std::ofstream out(rt.assetRoot() / "prefabs" / "fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!out) return "cannot write the input";
    }
    rt.assets().Clear();
    return BuildScene(nlohmann::json::parse(R"({"type": "Scene", "objects": [{"prefab": "prefabs/fuzz.json"},
                                                 {"prefab": "prefabs/fuzz.json", "set": {"": {}}}]})"),
                      "scenes/fuzz.json");
}

inline std::string CheckInputAsset(std::string_view input) {
    Quiet();
    std::vector<engine::AssetError> errors;
    auto asset = engine::InputActionAsset::Parse(input, "input/fuzz.json", errors);
    if (!asset && errors.empty()) return "refused without a reason";
    if (asset && !errors.empty()) return "read with errors: " + errors.front().ToString();
    if (asset) (void)asset->FindAction("Movement");
    return "";
}

// A replay of any content; one that reads plays its frames (at most a few thousand of them here).
inline std::string CheckReplay(std::string_view input) {
    Quiet();
    std::vector<engine::AssetError> errors;
    auto replay = engine::Replay::Parse(input, "replays/fuzz.json", errors);
    if (!replay && errors.empty()) return "refused without a reason";
    if (!replay) return "";
    if (!errors.empty()) return "read with errors: " + errors.front().ToString();
    const nlohmann::json doc = nlohmann::json::parse(input, nullptr, false);
    std::vector<std::string> names;
    if (doc.is_object() && doc.contains("steps"))
        for (const auto& step : doc["steps"])
            for (auto it = step.begin(); it != step.end(); ++it) names.push_back(it.key());
    engine::InputAction::Reading reading;
    for (int frame = 0; frame < 3000 && !replay->finished(); ++frame) {
        replay->Advance();
        for (size_t i = 0; i < names.size() && i < 8; ++i) {
            replay->Read(names[i], engine::InputActionKind::Button, reading);
            replay->Read(names[i], engine::InputActionKind::Value2D, reading);
        }
    }
    return "";
}

}  // namespace reader_fuzz
