// Ghost figures: how big a minute of ghost is, and what playing one costs a frame, headless and drawn.
//
// A minute of ghost is recorded from the sandbox course played by its replay, lap after lap (the player
// put back at the start after each), and the tutorial's first level is recorded as the game keeps it.
// The cost of playback is the sandbox replay run with and without that ghost racing along, headless and
// drawn offscreen at 1280x720: the best of several rounds of each, in microseconds a frame, with heap
// allocations per frame.
//
//   ghost_bench [--rounds N] [--frames N] [--no-render] [--save FILE]   (--save: the minute's ghost, for render_bench --ghost)

#include "game/GameClasses.h"
#include "game/flow/Game.h"
#include "game/ghost/GhostFile.h"
#include "game/ghost/GhostLibrary.h"
#include "game/ghost/GhostRace.h"
#include "game/ghost/GhostRecorder.h"
#include "game/player/Player.h"

#include "engine/assets/SceneManager.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"

using bench::g_allocations;
using KESTRELBAY::StrideKit::Player;

namespace {

// Every frame is advanced by this fixed step however long it takes to run, so the 3600 frames
// RecordMinute plays come to 60 simulated seconds, the figure it hands to Finish.
constexpr double k_dt = 1.0 / 60.0;

// The execution order is loaded ahead of the scene. Both loads add to one error list, which is
// printed when the scene fails to load, and the caller then gets null. Run does not use this, as
// it has to attach a renderer between creating the runtime and loading the scene.
std::unique_ptr<engine::Runtime> LoadScene(const char* scene) {
    auto rt = std::make_unique<engine::Runtime>();
    std::vector<engine::AssetError> errors;
    rt->assets().Load("settings/ExecutionOrder.json", errors);
    if (!rt->sceneManager().LoadSceneNow(scene, errors)) {
        for (const auto& e : errors) std::fprintf(stderr, "ghost_bench: %s\n", e.ToString().c_str());
        return nullptr;
    }
    return rt;
}

// The replay is handed to the input system, which is reached through a static Get() and not
// through rt. It is therefore not tied to the runtime's lifetime, and callers end it with
// StopReplay.
bool StartReplay(engine::Runtime& rt, const char* name) {
    std::vector<engine::AssetError> errors;
    auto replay = engine::Replay::Load(rt.assetRoot() / "replays" / name, errors);
    if (!replay) return false;
    engine::InputSystem::Get().StartReplay(std::move(replay));
    return true;
}

// A minute of the sandbox course, lap after lap.
std::optional<GhostRecording> RecordMinute(uint64_t& allocationsPerFrame) {
    auto rt = LoadScene("sandbox");
    if (!rt || !StartReplay(*rt, "sandbox.json")) return std::nullopt;
    GhostRecorder& recorder = rt->CreateObject("Recorder").AddComponent<GhostRecorder>();
    Player* player = rt->FindFirstObjectOfType<Player>();
    if (!player) return std::nullopt;
    // The pose is read before the first frame, while the player still stands where the scene put
    // it; every later lap starts from it.
    const engine::Vector3 start = player->transform().position();
    const engine::Quaternion facing = player->transform().rotation();
    uint64_t counted = 0, frames = 0;
    for (int i = 0; i < 3600; ++i) {
        engine::Replay* replay = engine::InputSystem::Get().replay();
        // Checked before the frame, so the frame that follows already plays the first input of the
        // new lap.
        if (replay && replay->finished()) {
            replay->Rewind();
            // The respawn point has to be set before Respawn is called, so that the lap begins at
            // the starting pose.
            player->SetRespawn(start, facing);
            player->Respawn();
        }
        const uint64_t before = g_allocations.load();
        rt->Frame(k_dt);
        // The first 10 frames are recorded but left out of the allocation count, which covers the
        // remaining 3590.
        if (i >= 10) {
            counted += g_allocations.load() - before;
            ++frames;
        }
    }
    // This is a whole-number division: 7180 allocations over 3590 frames give 2, and anything
    // under 3590 gives 0.
    allocationsPerFrame = frames ? counted / frames : 0;
    engine::InputSystem::Get().StopReplay();
    // The recorder is a component of an object in rt, so the recording is taken from it here,
    // before rt is destroyed on return.
    return recorder.Finish(TUTORIAL, 0, 60.f);
}

// The tutorial's first level, finished, as the game keeps its ghost.
size_t RecordTutorial(double& seconds) {
    // The process id keeps benchmarks running at the same time out of each other's directory. It
    // is emptied first, so a ghost found there later was written by this run.
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("stride-ghost-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    engine::Application::SetPersistentDataPath(data);
    size_t bytes = 0;
    {
        // The inner block destroys the runtime before the data path is reset and the directory
        // deleted below.
        auto rt = LoadScene("gameplay");
        auto* game = KESTRELBAY::StrideKit::Game::instance();
        if (rt && game && StartReplay(*rt, "tutorial-0.json")) {
            // Mode and level are set before the first frame, and they match the PathOf(TUTORIAL,
            // 0) looked up afterwards.
            game->CurrentMode = TUTORIAL;
            game->CurrentLevelNumber = 0;
            // The cap of 2000 frames, about 33 simulated seconds, ends the loop even if the replay
            // has not finished.
            for (int i = 0; i < 2000 && !engine::InputSystem::Get().replay()->finished(); ++i) rt->Frame(k_dt);
            std::string error;
            // If no ghost can be read, bytes and seconds keep their zeros and main leaves out the
            // tutorial line.
            if (auto kept = GhostFile::Read(GhostLibrary::PathOf(TUTORIAL, 0), error)) {
                seconds = kept->duration();
                bytes = static_cast<size_t>(std::filesystem::file_size(GhostLibrary::PathOf(TUTORIAL, 0)));
            }
        }
        engine::InputSystem::Get().StopReplay();
    }
    engine::Application::SetPersistentDataPath({});
    std::filesystem::remove_all(data);
    return bytes;
}

// One run's figures. A run that could not start returns them all as zero, and drawCalls also stays
// zero in a headless run.
struct Timing {
    double microsecondsPerFrame = 0;
    double allocationsPerFrame = 0;
    int drawCalls = 0;
};

// The sandbox replay's first `frames` frames (after 30 to warm up), with or without the ghost racing.
Timing Run(bool withGhost, bool render, int frames, const std::shared_ptr<const GhostRecording>& ghost) {
    Timing t;
    // Declared before rt so that on an early return the runtime is destroyed first and the window
    // after it.
    std::unique_ptr<engine::Window> window;
    if (render) {
        engine::WindowOptions wo;
        wo.width = 1280;
        wo.height = 720;
        std::string error;
        window = engine::Window::Open(wo, error);
        if (!window) {
            std::fprintf(stderr, "ghost_bench: %s\n", error.c_str());
            return t;
        }
    }
    // The ghost is set before the GhostRace component is created below. The run without a ghost
    // sets null and adds no component.
    GhostRace::SetGhost(withGhost ? ghost : nullptr);
    auto rt = std::make_unique<engine::Runtime>();
    engine::Renderer* renderer = nullptr;
    std::string error;
    if (window && !(renderer = engine::Renderer::Attach(*window, error))) {
        std::fprintf(stderr, "ghost_bench: %s\n", error.c_str());
        return t;
    }
    std::vector<engine::AssetError> errors;
    rt->assets().Load("settings/ExecutionOrder.json", errors);
    if (!rt->sceneManager().LoadSceneNow("sandbox", errors) || !StartReplay(*rt, "sandbox.json")) return t;
    if (withGhost) rt->CreateObject("Ghost Race").AddComponent<GhostRace>();
    for (int i = 0; i < 30; ++i) rt->Frame(k_dt);
    // The counter and the clock are read after the warm-up, so loading and the first 30 frames are
    // in neither figure.
    const uint64_t before = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) rt->Frame(k_dt);
    if (renderer) {
        // The read-back happens before the clock and the counter are read again, so its time and
        // anything it allocates are spread over the frames, with and without the ghost alike.
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        renderer->ReadFrame(pixels, w, h);  // the renderer only queues work: wait for the last frame
        t.drawCalls = renderer->stats().drawCalls;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.allocationsPerFrame = static_cast<double>(g_allocations.load() - before) / frames;
    t.microsecondsPerFrame = seconds * 1e6 / frames;
    engine::InputSystem::Get().StopReplay();
    // The runtime, and the GhostRace in it, goes before the ghost is cleared; clearing it leaves
    // nothing set for the next run.
    rt.reset();
    GhostRace::SetGhost(nullptr);
    return t;
}

// Index 0 is without the ghost and 1 with it. The two alternate within each round, so a slow drift
// in the machine's speed touches both. The fastest run is kept whole, so its allocations and draw
// calls belong to the time printed.
void Compare(const char* what, bool render, int rounds, int frames, const std::shared_ptr<const GhostRecording>& ghost) {
    Timing best[2];
    for (int r = 0; r < rounds; ++r)
        for (int g = 0; g < 2; ++g) {
            const Timing t = Run(g == 1, render, frames, ghost);
            if (r == 0 || t.microsecondsPerFrame < best[g].microsecondsPerFrame) best[g] = t;
        }
    // With 200 us without the ghost and 206 us with it, this prints 5000 fps for the first, then
    // +6.0 us and +3.00% of a frame.
    const double overhead = best[1].microsecondsPerFrame - best[0].microsecondsPerFrame;
    std::printf("%s: %.1f us a frame without the ghost (%.0f fps), %.1f us with it (%.0f fps): %+.1f us, %+.2f%% of a frame\n",
                what, best[0].microsecondsPerFrame, 1e6 / best[0].microsecondsPerFrame, best[1].microsecondsPerFrame,
                1e6 / best[1].microsecondsPerFrame, overhead, 100.0 * overhead / best[0].microsecondsPerFrame);
    std::printf("%s: heap allocations per frame %.2f without, %.2f with\n", what, best[0].allocationsPerFrame,
                best[1].allocationsPerFrame);
    if (render) std::printf("%s: draw calls %d without, %d with\n", what, best[0].drawCalls, best[1].drawCalls);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameClasses();
    int rounds = 5, frames = 900;
    bool render = true;
    std::string save;
    for (int i = 1; i < argc; ++i) {
        // Text that is not a number reads as 0 and becomes 1 here. The lower bound on frames also
        // keeps Run from dividing by zero.
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::clamp(std::atoi(argv[++i]), 1, 1000);
        else if (!std::strcmp(argv[i], "--no-render")) render = false;
        else if (!std::strcmp(argv[i], "--save") && i + 1 < argc) save = argv[++i];
    }
    // The final 0 keeps a value already in the environment, so another video driver can be chosen
    // from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Log::SetMinLevel(engine::LogLevel::Error);

    uint64_t recordingAllocations = 0;
    const std::optional<GhostRecording> minute = RecordMinute(recordingAllocations);
    if (!minute) {
        std::fprintf(stderr, "ghost_bench: cannot record the sandbox course\n");
        return 1;
    }
    // The size comes from encoding in memory, so it is known without --save.
    const size_t minuteBytes = GhostFile::Encode(*minute).size();
    std::printf("a minute of ghost (the sandbox course, %zu frames): %zu bytes, %.1f KB, %.2f bytes a frame\n",
                minute->frameCount(), minuteBytes, minuteBytes / 1024.0, static_cast<double>(minuteBytes) / minute->frameCount());
    std::printf("recording: %llu heap allocations per frame\n", static_cast<unsigned long long>(recordingAllocations));
    std::string error;
    if (!save.empty() && !GhostFile::Write(save, *minute, &error)) {
        std::fprintf(stderr, "ghost_bench: %s\n", error.c_str());
        return 1;
    }
    double tutorialSeconds = 0;
    // Both values must be non-zero, as the seconds are divided by: 2048 bytes for 30 s would print
    // as 4.0 KB a minute.
    if (const size_t bytes = RecordTutorial(tutorialSeconds); bytes && tutorialSeconds > 0)
        std::printf("the tutorial's first level as kept: %zu bytes for %.2f s, %.1f KB a minute\n", bytes, tutorialSeconds,
                    bytes / 1024.0 * 60.0 / tutorialSeconds);

    // One read-only copy is shared by all the runs of both comparisons.
    const auto ghost = std::make_shared<const GhostRecording>(*minute);
    Compare("headless", false, rounds, frames, ghost);
    if (render) Compare("drawn 1280x720", true, rounds, frames, ghost);
    return 0;
}
