// The game loop.
//
// In a window (or offscreen with SDL_VIDEODRIVER=offscreen) each frame takes the real time since the
// last one, clamped to k_maxFrameTime so that a stall does not become one huge step; the runtime splits
// it into fixed physics steps. A replay keeps the fixed frame time of --fixed-dt so that it plays as it
// was recorded. Losing focus pauses the game (no frames, OnApplicationPause) until focus returns.
//
// Headless runs use a fixed frame time, so the same input gives the same run, and open no window.
// With --screenshot a headless run renders once, offscreen, after its last frame: the picture shows the
// final state and the frames themselves cost no rendering.
//
// A run stops with exit status 1 when a scene it loads has errors (the messages `stride validate`
// gives), and when the last save of the run did not reach storage (the report says why in
// "save_error"). SIGINT and SIGTERM end it at the next frame, or at the next object of a scene being
// built; it then exits with 128 + the signal's number and writes no save of its own.

#include "app/Options.h"
#include "app/RunExtras.h"
#include "app/Setup.h"
#include "game/flow/GameLoader.h"
#include "game/flow/MobileRig.h"
#include "game/ui/UISettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "engine/ui/UiInput.h"
#include "game/flow/GameSaver.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Longest frame time a window run feeds the engine (a 10 fps floor).
constexpr double k_maxFrameTime = 0.1;
// Frame rate of window runs whose presenting does not wait for the display (offscreen, no vsync).
constexpr double k_pacedFrameTime = 1.0 / 60.0;
// How long a paused (unfocused) game sleeps in the event queue per turn.
constexpr double k_pausedWait = 0.1;

void OnSignal(int signal) { engine::Application::RequestStop(signal); }

// Says that the run stops for the scene errors (already in the log, as the validator words them).
// False when there were none.
bool StopForErrors(const std::vector<engine::AssetError>& errors, const std::string& what) {
    if (errors.empty()) return false;
    std::cerr << "stride: " << what << " has errors; stopping (see stride validate)\n";
    return true;
}

bool WriteReport(const Options& o, engine::Runtime& rt, uint64_t frames, double wall) {
    nlohmann::ordered_json r;
    r["frames"] = frames;
    r["simulated_seconds"] = engine::Time::timeAsDouble();
    r["wall_seconds"] = wall;
    r["scene"] = rt.activeScene().name();
    AddReportFields(r, rt);
    const std::string& saveError = KESTRELBAY::StrideKit::GameSaver::LastSaveErrorOfRun();
    r["save_error"] = saveError.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(saveError);
    std::string err;
    if (!engine::WriteFileAtomic(o.report, r.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &err)) {
        std::cerr << "stride: cannot write report: " << err << "\n";
        return false;
    }
    return true;
}

engine::WindowOptions WindowOptionsOf(const Options& o) {
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = !o.headless && engine::Screen::fullScreen();
    wo.offscreen = o.headless;
    return wo;
}

// Opens the window and puts a renderer on it. False, after saying why, when either cannot be had.
bool OpenDisplay(const Options& o, std::unique_ptr<engine::Window>& window, engine::Renderer*& renderer) {
    std::string error;
    window = engine::Window::Open(WindowOptionsOf(o), error);
    if (!window) {
        std::cerr << "stride: cannot open a window: " << error << "\n";
        return false;
    }
    renderer = engine::Renderer::Attach(*window, error);
    if (!renderer) {
        std::cerr << "stride: cannot draw: " << error << "\n";
        return false;
    }
    engine::RenderQuality quality;
    if (engine::RenderQualitySetting::Parse(o.quality, quality)) renderer->SetQuality(quality);
    return true;
}

bool SaveScreenshot(const Options& o, const engine::Renderer& renderer) {
    std::string error;
    if (!renderer.SaveScreenshot(o.screenshot, error)) {
        std::cerr << "stride: cannot write screenshot " << o.screenshot << ": " << error << "\n";
        return false;
    }
    engine::Log::Info("Screenshot written to " + o.screenshot);
    return true;
}

}  // namespace

int RunGame(const Options& o) {
    // Before anything is loaded: a stop while loading is honoured too.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    auto stopped = [] { return 128 + engine::Application::stopSignal(); };
    auto rt = StartEngine(o, true);
    if (!rt) return 1;
    if (engine::Application::stopRequested()) return stopped();
    KESTRELBAY::StrideKit::GameLoader::SetSkipDelays(o.fast);
    KESTRELBAY::StrideKit::MobileRig::SetForced(o.touch);
    KESTRELBAY::StrideKit::UISettings::ApplyStoredDisplay();
    if (o.fullscreen) engine::Screen::SetFullScreen(true);

    // The window sets the screen size; headless runs lay out their UI for the size asked for, so that
    // a picture taken at the end matches what the frames computed.
    std::unique_ptr<engine::Window> window;
    engine::Renderer* renderer = nullptr;
    if (o.headless) engine::Screen::SetSize(o.width, o.height);
    else if (!OpenDisplay(o, window, renderer)) return 1;

    auto& scenes = rt->sceneManager();
    std::string scene = o.scene;
    // A level started from the command line plays in the gameplay scene.
    if (scene.empty() && !o.mode.empty()) scene = "gameplay";
    if (scene.empty()) {
        if (scenes.sceneCountInBuildSettings() == 0) {
            std::cerr << "stride: no scene given and the build list (scenes/build.json) is empty\n";
            return 1;
        }
        scene = scenes.buildList().front();
    }
    std::vector<engine::AssetError> errors;
    const bool loaded = scenes.LoadSceneNow(scene, errors);
    if (engine::Application::stopRequested()) return stopped();
    for (auto& e : errors) engine::Log::Error(e.ToString());
    if (!loaded && errors.size() && rt->activeScene().name() != scene) {
        std::cerr << "stride: cannot start scene \"" << scene << "\"\n";
        return 1;
    }
    if (StopForErrors(errors, "scene \"" + scene + "\"")) return 1;
    if (!BeginRunExtras(o, *rt)) return 1;

    // Devices feed the input system; presses that land on the UI stay there (releases go to both, so
    // nothing stays held).
    std::unique_ptr<engine::SdlInput> input;
    int listener = 0;
    if (window) {
        input = std::make_unique<engine::SdlInput>(engine::InputSystem::Get());
        listener = window->AddEventListener([&window, &input](const SDL_Event& e) {
            const bool ui = engine::UiInput::HandleEvent(e, window->windowWidth(), window->windowHeight());
            if (!ui || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP) input->Handle(e);
        });
    }
    engine::Application::SetPlaying(true);

    const auto wallStart = Clock::now();
    auto last = wallStart;
    auto next = wallStart;
    const bool fixedFrames = o.headless || !o.replay.empty();
    const bool paced = !o.headless && (fixedFrames || !window->vsyncActive());
    const double pacedStep = fixedFrames ? o.fixedDt : k_pacedFrameTime;
    bool paused = false;
    bool broken = false;
    uint64_t frames = 0;
    while (!engine::Application::stopRequested() && !rt->quitRequested() && !engine::Application::quitRequested()) {
        if (o.frames >= 0 && frames >= static_cast<uint64_t>(o.frames)) break;
        if (window) {
            window->PollEvents(paused ? k_pausedWait : 0.0);
            if (window->quitRequested()) break;
            if (paused == window->hasFocus()) {
                paused = !window->hasFocus();
                rt->SetApplicationPaused(paused);
                // The time spent away is not game time.
                last = next = Clock::now();
            }
            if (paused) continue;
            // The settings screen's display choice.
            if (!o.headless && window->fullscreen() != engine::Screen::fullScreen() &&
                !window->SetFullscreen(engine::Screen::fullScreen()))
                engine::Screen::SetFullScreen(window->fullscreen());
        }
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        rt->Frame(fixedFrames ? o.fixedDt : std::clamp(elapsed, 0.0, k_maxFrameTime));
        ++frames;
        if (StopForErrors(scenes.TakeLoadErrors(), "scene \"" + rt->activeScene().name() + "\"")) {
            broken = true;
            break;
        }
        AfterFrameExtras(*rt);
        if (o.frames < 0 && RunExtrasFinished()) break;
        if (paced) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pacedStep));
            // A run that fell behind starts counting again rather than rushing to catch up.
            if (next < Clock::now()) next = Clock::now();
            std::this_thread::sleep_until(next);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    engine::Application::SetPlaying(false);

    int rc = broken ? 1 : 0;
    const std::string saveError = KESTRELBAY::StrideKit::GameSaver::LastSaveErrorOfRun();
    if (!saveError.empty()) {
        std::cerr << "stride: progress was not saved: " << saveError << "\n";
        rc = 1;
    }
    if (!o.screenshot.empty()) {
        if (!window && OpenDisplay(o, window, renderer)) renderer->Render();
        if (!renderer || !SaveScreenshot(o, *renderer)) rc = 1;
    }
    if (!EndRunExtras()) rc = 1;
    if (!o.report.empty() && !WriteReport(o, *rt, frames, wall)) rc = 1;
    if (window && listener) window->RemoveEventListener(listener);
    input.reset();
    rt.reset();
    window.reset();
    if (!engine::Preferences::Save()) rc = 1;
    if (engine::Application::stopRequested()) return stopped();
    return rc;
}
