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
//
// In the browser page each animation frame is one turn: RunGame returns once the first scene is
// loaded and the run, a MainLoop, lives on until it ends.

#include "app/MainLoop.h"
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
#include "engine/core/PersistentStorage.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TouchScreen.h"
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
#include <cstdio>
#include <ctime>
#include <iostream>
#include <thread>
#include <utility>

#ifdef STRIDE_BROWSER_PAGE
#include <emscripten.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Longest frame time a window run feeds the engine (a 10 fps floor).
constexpr double k_maxFrameTime = 0.1;
// Frame rate of window runs whose presenting does not wait for the display (offscreen, no vsync).
constexpr double k_pacedFrameTime = 1.0 / 60.0;
// How long a paused (unfocused) game sleeps in the event queue per turn.
constexpr double k_pausedWait = 0.1;
#ifdef STRIDE_BROWSER_PAGE
constexpr bool k_browserPage = true;
#else
constexpr bool k_browserPage = false;
#endif

void OnSignal(int signal) { engine::Application::RequestStop(signal); }

// Says that the run stops for the scene errors (already in the log, as the validator words them).
// False when there were none.
bool StopForErrors(const std::vector<engine::AssetError>& errors, const std::string& what) {
    if (errors.empty()) return false;
    std::cerr << "stride: " << what << " has errors; stopping (see stride validate)\n";
    return true;
}

// What the report says about the run so far; `wall` is left out when negative.
nlohmann::ordered_json RunStatus(engine::Runtime& rt, uint64_t frames, double wall) {
    nlohmann::ordered_json r;
    r["frames"] = frames;
    r["simulated_seconds"] = engine::Time::timeAsDouble();
    if (wall >= 0.0) r["wall_seconds"] = wall;
    r["scene"] = rt.activeScene().name();
    AddReportFields(r, rt);
    return r;
}

bool WriteReport(const Options& o, engine::Runtime& rt, uint64_t frames, double wall) {
    nlohmann::ordered_json r = RunStatus(rt, frames, wall);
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

MainLoop::MainLoop(Options options) : m_options(std::move(options)) {}

// A run that ended before its first frame is only taken down: no report, no save, as it never played.
MainLoop::~MainLoop() = default;

int MainLoop::Stopped() const { return 128 + engine::Application::stopSignal(); }

bool MainLoop::Start() {
    const Options& o = m_options;
    // Before anything is loaded: a stop while loading is honoured too.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    auto end = [this](int status) {
        m_status = status;
        return false;
    };
    m_runtime = StartEngine(o, true);
    if (!m_runtime) return end(1);
    if (engine::Application::stopRequested()) return end(Stopped());
    KESTRELBAY::StrideKit::GameLoader::SetSkipDelays(o.fast);
    KESTRELBAY::StrideKit::MobileRig::SetForced(o.touch);
    KESTRELBAY::StrideKit::UISettings::ApplyStoredDisplay();
    if (o.fullscreen) engine::Screen::SetFullScreen(true);

    // The window sets the screen size; headless runs lay out their UI for the size asked for, so that
    // a picture taken at the end matches what the frames computed.
    if (o.headless) engine::Screen::SetSize(o.width, o.height);
    else if (!OpenDisplay(o, m_window, m_renderer)) return end(1);
    // A touch screen shows the on-screen controls unless the player has turned them off.
    if (m_window) KESTRELBAY::StrideKit::MobileRig::SetTouchScreen(engine::TouchScreen::Present());

    auto& scenes = m_runtime->sceneManager();
    std::string scene = o.scene;
    // A level started from the command line plays in the gameplay scene.
    if (scene.empty() && !o.mode.empty()) scene = "gameplay";
    if (scene.empty()) {
        if (scenes.sceneCountInBuildSettings() == 0) {
            std::cerr << "stride: no scene given and the build list (scenes/build.json) is empty\n";
            return end(1);
        }
        scene = scenes.buildList().front();
    }
    std::vector<engine::AssetError> errors;
    const bool loaded = scenes.LoadSceneNow(scene, errors);
    if (engine::Application::stopRequested()) return end(Stopped());
    for (auto& e : errors) engine::Log::Error(e.ToString());
    if (!loaded && errors.size() && m_runtime->activeScene().name() != scene) {
        std::cerr << "stride: cannot start scene \"" << scene << "\"\n";
        return end(1);
    }
    if (StopForErrors(errors, "scene \"" + scene + "\"")) return end(1);
    if (!BeginRunExtras(o, *m_runtime)) return end(1);

    // Devices feed the input system; presses that land on the UI stay there (releases go to both, so
    // nothing stays held).
    if (m_window) {
        m_input = std::make_unique<engine::SdlInput>(engine::InputSystem::Get());
        m_listener = m_window->AddEventListener([this](const SDL_Event& e) {
            const bool ui = engine::UiInput::HandleEvent(e, m_window->windowWidth(), m_window->windowHeight());
            if (!ui || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP) m_input->Handle(e);
        });
    }
    engine::Application::SetPlaying(true);

    m_wallStart = m_last = m_next = Clock::now();
    m_fixedFrames = o.headless || !o.replay.empty();
    m_paced = !o.headless && (m_fixedFrames || !m_window->vsyncActive());
    m_pacedStep = m_fixedFrames ? o.fixedDt : k_pacedFrameTime;
    return true;
}

bool MainLoop::Turn() {
    const Options& o = m_options;
    if (engine::Application::stopRequested() || m_runtime->quitRequested() || engine::Application::quitRequested())
        return false;
    if (o.frames >= 0 && m_frames >= static_cast<uint64_t>(o.frames)) return false;
    if (m_window) {
        // A paused game sleeps in the event queue; a page never blocks (the browser calls again).
        m_window->PollEvents(m_paused && !k_browserPage ? k_pausedWait : 0.0);
        if (m_window->quitRequested()) return false;
        if (m_paused == m_window->hasFocus()) {
            m_paused = !m_window->hasFocus();
            m_runtime->SetApplicationPaused(m_paused);
            // The time spent away is not game time.
            m_last = m_next = Clock::now();
        }
        if (m_paused) return true;
        // The settings screen's display choice.
        if (!o.headless && m_window->fullscreen() != engine::Screen::fullScreen() &&
            !m_window->SetFullscreen(engine::Screen::fullScreen()))
            engine::Screen::SetFullScreen(m_window->fullscreen());
    }
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_last).count();
    m_last = now;
    m_runtime->Frame(m_fixedFrames ? o.fixedDt : std::clamp(elapsed, 0.0, k_maxFrameTime));
    ++m_frames;
    if (m_frames == 1) {
        if (o.startupTimes) PrintStartupTimes();
        // Sound only where someone listens (headless runs stay free of any audio driver, a run of one
        // frame ends here), and only once the first picture is up; what that frame asked to play starts
        // with the next.
        const bool more = o.frames < 0 || m_frames < static_cast<uint64_t>(o.frames);
        if (m_window && more) StartAudio(*m_runtime);
    }
    if (StopForErrors(m_runtime->sceneManager().TakeLoadErrors(), "scene \"" + m_runtime->activeScene().name() + "\"")) {
        m_broken = true;
        return false;
    }
    AfterFrameExtras(*m_runtime);
    if (o.frames < 0 && RunExtrasFinished()) return false;
    return true;
}

void MainLoop::Pace() {
    if (!m_paced || m_paused) return;
    m_next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_pacedStep));
    // A run that fell behind starts counting again rather than rushing to catch up.
    if (m_next < Clock::now()) m_next = Clock::now();
    std::this_thread::sleep_until(m_next);
}

void MainLoop::PrintStartupTimes() const {
    // The frame counts as drawn once the driver has finished it, not when it was handed over.
    if (m_renderer) m_renderer->WaitUntilDrawn();
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - m_options.startedAt).count();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const double cpuMs = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
    std::printf("startup: first frame drawn after %.2f ms since main (cpu %.2f ms)\n", wall, cpuMs);
    std::fflush(stdout);
}

std::string MainLoop::Status() const {
    if (!m_runtime || m_finished) return "null";
    return RunStatus(*m_runtime, m_frames, -1.0).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int MainLoop::Finish() {
    if (m_finished) return m_status;
    m_finished = true;
    const Options& o = m_options;
    const double wall = std::chrono::duration<double>(Clock::now() - m_wallStart).count();
    engine::Application::SetPlaying(false);

    int rc = m_broken ? 1 : 0;
    const std::string saveError = KESTRELBAY::StrideKit::GameSaver::LastSaveErrorOfRun();
    if (!saveError.empty()) {
        std::cerr << "stride: progress was not saved: " << saveError << "\n";
        rc = 1;
    }
    if (!o.screenshot.empty()) {
        if (!m_window && OpenDisplay(o, m_window, m_renderer)) m_renderer->Render();
        if (!m_renderer || !SaveScreenshot(o, *m_renderer)) rc = 1;
    }
    if (!EndRunExtras()) rc = 1;
    if (!o.report.empty() && !WriteReport(o, *m_runtime, m_frames, wall)) rc = 1;
    if (m_window && m_listener) m_window->RemoveEventListener(m_listener);
    m_input.reset();
    m_runtime.reset();
    m_window.reset();
    m_renderer = nullptr;
    if (!engine::Preferences::Save()) rc = 1;
    // Whatever the run wrote reaches lasting storage before the program ends.
    engine::PersistentStorage::Sync();
    if (engine::Application::stopRequested()) rc = Stopped();
    m_status = rc;
    return rc;
}

#ifdef STRIDE_BROWSER_PAGE
namespace {
// The page's run: it outlives RunGame, which returns to the browser once the first scene is loaded.
std::unique_ptr<MainLoop> g_pageRun;
std::string g_pageStatus;

void PageFrame() {
    if (g_pageRun->Turn()) return;
    const int status = g_pageRun->Finish();
    g_pageRun.reset();
    emscripten_cancel_main_loop();
    // The page says that the game has ended (web/shell.html).
    const std::string ended = "if (Module.onGameEnded) Module.onGameEnded(" + std::to_string(status) + ")";
    emscripten_run_script(ended.c_str());
}
}  // namespace
#endif

#ifdef STRIDE_BROWSER_PAGE
// The report's fields for the frame just played, as JSON text ("null" when no run is on), for the page
// and the browser test (web/page.js: Module.strideStatus). Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* stride_page_status() {
    g_pageStatus = g_pageRun ? g_pageRun->Status() : "null";
    return g_pageStatus.c_str();
}
#endif

int RunGame(const Options& o) {
    auto run = std::make_unique<MainLoop>(o);
    if (!run->Start()) return run->exitStatus();
#ifdef STRIDE_BROWSER_PAGE
    // Once per animation frame from here on; main returns and the runtime stays.
    g_pageRun = std::move(run);
    emscripten_set_main_loop(PageFrame, 0, false);
    return 0;
#else
    while (run->Turn()) run->Pace();
    return run->Finish();
#endif
}
