// The game loop. Headless runs use a fixed frame time, so the same input gives the same run.
// Until the window arrives, a run without --headless is paced to real time.

#include "app/Options.h"
#include "app/RunExtras.h"
#include "app/Setup.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Time.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace {

// Plays one run from engine start to exit status: RunGame loads a scene, steps frames until a
// signal, a quit request, the frame limit or the extras end the loop, then shuts down step by
// step. The signal handler only sets g_stop, which the loop reads between frames, so an
// interrupted run still ends its extras, writes its report and saves preferences.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool WriteReport(const Options& o, engine::Runtime& rt, uint64_t frames, double wall) {
    nlohmann::ordered_json r;
    r["frames"] = frames;
    r["simulated_seconds"] = engine::Time::timeAsDouble();
    r["wall_seconds"] = wall;
    r["scene"] = rt.activeScene().name();
    AddReportFields(r, rt);
    std::string err;
    // The replace handler turns invalid UTF-8, say in a scene name, into U+FFFD; the default one
    // would throw here.
    if (!engine::WriteFileAtomic(o.report, r.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &err)) {
        std::cerr << "stride: cannot write report: " << err << "\n";
        return false;
    }
    return true;
}

}  // namespace

int RunGame(const Options& o) {
    auto rt = StartEngine(o, true);
    if (!rt) return 1;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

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
    for (auto& e : errors) engine::Log::Error(e.ToString());
    // Errors alone do not end the run: they are logged, and play goes on if the requested scene
    // became active all the same.
    if (!loaded && errors.size() && rt->activeScene().name() != scene) {
        std::cerr << "stride: cannot start scene \"" << scene << "\"\n";
        return 1;
    }
    if (!BeginRunExtras(o, *rt)) return 1;
    engine::Application::SetPlaying(true);
    if (!o.headless)
        engine::Log::Info("No window in this build yet: running at real time without one (Ctrl-C quits)");

    const auto wallStart = std::chrono::steady_clock::now();
    auto next = wallStart;
    const auto frameTime = std::chrono::duration<double>(o.fixedDt);
    uint64_t frames = 0;
    while (!g_stop && !rt->quitRequested() && !engine::Application::quitRequested()) {
        // A negative limit means no limit; 0 ends the run before its first frame.
        if (o.frames >= 0 && frames >= static_cast<uint64_t>(o.frames)) break;
        rt->Frame(o.fixedDt);
        ++frames;
        AfterFrameExtras(*rt);
        if (o.frames < 0 && RunExtrasFinished()) break;
        if (!o.headless) {
            // Each deadline builds on the last one, not on the current time, so oversleeping does
            // not add up. With a step of 0.02 s the deadlines fall 20, 40 and 60 ms after the
            // start; a frame that ends late finds its deadline past and does not sleep.
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime);
            std::this_thread::sleep_until(next);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    engine::Application::SetPlaying(false);

    int rc = 0;
    if (!EndRunExtras()) rc = 1;
    // Must come before the reset below, as the report reads the active scene from the runtime.
    if (!o.report.empty() && !WriteReport(o, *rt, frames, wall)) rc = 1;
    rt.reset();
    if (!engine::Preferences::Save()) rc = 1;
    return rc;
}
