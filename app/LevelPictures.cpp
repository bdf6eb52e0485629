// stride levels pictures: the picture on each level's card, drawn from the level itself. Every level of
// every mode is started in the gameplay scene as the level screen would start it, played for a moment
// without input (so the camera settles behind the player at the start), and drawn offscreen without
// the HUD. The pictures go to textures/levels/<mode>-<n>.png of the asset folder (or --out), where the
// mode lists of the Game prefab name them.
//
// The game runs on a data folder of its own that is removed afterwards: the player's saves and
// preferences are neither read nor written.

#include "app/Options.h"
#include "app/Setup.h"
#include "game/flow/Game.h"
#include "game/flow/Modes.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using KESTRELBAY::StrideKit::Game;

// Frames of play before the picture: the follow camera has caught up by then.
constexpr int k_settleFrames = 45;

std::string FileStem(int mode, int level) {
    std::string name = ModeText(static_cast<Modes>(mode));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name + "-" + std::to_string(level);
}

// The overlay canvases are the HUD, touch controls and panels: not part of the level's picture.
void HideOverlays(engine::Runtime& rt) {
    std::vector<engine::Canvas*> canvases;
    rt.FindObjectsOfType(canvases);
    for (engine::Canvas* c : canvases)
        if (c->renderMode == engine::RenderMode::ScreenSpaceOverlay) c->SetEnabled(false);
}

}  // namespace

int RunLevelPictures(const Options& options) {
    std::error_code ec;
    char pattern[] = "/tmp/stride-pictures-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::cerr << "stride: cannot make a data folder for the pictures\n";
        return 1;
    }
    const fs::path data = made;
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } cleanup{data};

    Options o = options;
    o.dataDir = data.string();
    o.headless = true;
    o.width = options.picturesWidth;
    o.height = options.picturesHeight;
    auto rt = StartEngine(o, false);
    if (!rt) return 1;
    const fs::path out = options.picturesOut.empty() ? rt->assetRoot() / "textures" / "levels" : fs::path(options.picturesOut);
    fs::create_directories(out, ec);
    if (!fs::is_directory(out, ec)) {
        std::cerr << "stride: cannot make the folder " << out.string() << "\n";
        return 1;
    }

    engine::Screen::SetSize(o.width, o.height);
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.offscreen = true;
    std::string error;
    auto window = engine::Window::Open(wo, error);
    if (!window) {
        std::cerr << "stride: cannot open an offscreen window: " << error << "\n";
        return 1;
    }
    engine::Renderer* renderer = engine::Renderer::Attach(*window, error);
    if (!renderer) {
        std::cerr << "stride: cannot draw: " << error << "\n";
        return 1;
    }

    auto load = [&]() {
        std::vector<engine::AssetError> errors;
        const bool ok = rt->sceneManager().LoadSceneNow("gameplay", errors);
        for (auto& e : errors) std::cerr << e.ToString() << "\n";
        return ok && errors.empty();
    };
    if (!load()) {
        std::cerr << "stride: the gameplay scene does not load (see stride validate)\n";
        return 1;
    }
    Game* game = Game::instance();
    if (!game) {
        std::cerr << "stride: the gameplay scene has no Game\n";
        return 1;
    }
    int rc = 0;
    engine::Application::SetPlaying(true);
    const int modes = static_cast<int>(game->modeLevelsData.size());
    for (int m = 0; m < modes; ++m) {
        const int levels = static_cast<int>(game->modeLevelsData[static_cast<size_t>(m)].levels.size());
        for (int n = 0; n < levels; ++n) {
            if (engine::Application::stopRequested()) break;
            game->CurrentMode = static_cast<Modes>(m);
            game->CurrentLevelNumber = n;
            if (!load()) {
                rc = 1;
                continue;
            }
            for (int f = 0; f < k_settleFrames; ++f) rt->Frame(1.0 / 60.0);
            HideOverlays(*rt);
            renderer->Render();
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            const fs::path file = out / (FileStem(m, n) + ".png");
            if (!renderer->ReadFrame(rgba, w, h) || !engine::WritePng(file, w, h, rgba, error)) {
                std::cerr << "stride: cannot write " << file.string() << ": " << error << "\n";
                rc = 1;
                continue;
            }
            std::cout << file.string() << "\n";
        }
    }
    engine::Application::SetPlaying(false);
    rt.reset();
    window.reset();
    return rc;
}
