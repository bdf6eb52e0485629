#include "app/Setup.h"

#include "engine/assets/Asset.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/math/Random.h"
#include "engine/services/ServiceHub.h"
#include "engine/ui/Font.h"
#include "game/runner/RunnerCourse.h"

#include <filesystem>
#include <iostream>

std::unique_ptr<engine::Runtime> StartEngine(const Options& options, bool loadPreferences) {
    namespace fs = std::filesystem;
    if (options.verbose) engine::Log::SetMinLevel(engine::LogLevel::Debug);
    fs::path data = options.dataDir.empty() ? engine::Application::DefaultDataPath() : fs::path(options.dataDir);
    engine::Application::SetPersistentDataPath(data);
    std::error_code ec;
    if (!fs::is_directory(engine::Application::persistentDataPath(), ec)) {
        std::cerr << "stride: cannot use data folder " << data.string() << "\n";
        return nullptr;
    }
    // The developer commands promise to change nothing in the data folder: no log file, and the
    // preference store read as it is (a damaged one is reported, not moved aside).
    const bool tool = options.validate || options.saveList || options.saveShow;
    if (!tool) engine::Log::SetFile(engine::Application::persistentDataPath() / "stride.log");
    // Glyphs baked by one start are there for the next.
    engine::Font::SetCacheFolder(engine::Application::persistentDataPath() / "cache" / "fonts");
    if (loadPreferences)
        engine::Preferences::Load(engine::Application::persistentDataPath() / engine::Preferences::k_defaultFileName,
                                  tool ? engine::Preferences::LoadMode::ReadOnly : engine::Preferences::LoadMode::Normal);
    if (options.seed) engine::Random::Global().Seed(*options.seed);
    engine::ServiceHub::SetSeedOverride(options.seed);
    RunnerCourse::SetSeedOverride(options.seed);

    engine::RuntimeOptions ro;
    if (!options.assetDir.empty()) ro.assetRoot = fs::absolute(options.assetDir);
    auto rt = std::make_unique<engine::Runtime>(ro);
    // A first start reads the glyphs the game ships instead of baking them.
    engine::Font::SetShippedCacheFolder(rt->assetRoot() / "fonts");
    // The player's own bindings (the controls screen writes them) win over the shipped ones.
    rt->assets().SetOverrideFolder(engine::Application::persistentDataPath(), "input/");
    if (!fs::is_directory(rt->assetRoot(), ec)) {
        std::cerr << "stride: no asset folder at " << rt->assetRoot().string() << "\n";
        return nullptr;
    }
    std::vector<engine::AssetError> errors;
    // The one optional asset: without the file every class runs in creation order. A broken one stops.
    if (fs::exists(rt->assets().Resolve("settings/ExecutionOrder.json"), ec))
        rt->assets().Load("settings/ExecutionOrder.json", errors);
    for (auto& e : errors) engine::Log::Error(e.ToString());
    if (!errors.empty() && !options.validate && !options.saveList && !options.saveShow) {
        std::cerr << "stride: settings/ExecutionOrder.json has errors; stopping (see stride validate)\n";
        return nullptr;
    }
    return rt;
}

void StartAudio(engine::Runtime& runtime) { runtime.AdoptSubsystem(std::make_unique<engine::AudioDevice>()); }
