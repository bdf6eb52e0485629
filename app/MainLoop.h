#pragma once
// One run of the game, from loading its first scene to the report at the end, as an object: the
// desktop drives it in a loop of its own, the browser calls Turn once per animation frame after the
// start-up function has returned, so nothing the run needs may live on that function's stack.

#include "app/Options.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Renderer;
class Runtime;
class SdlInput;
class Window;
}  // namespace engine

class MainLoop {
public:
    explicit MainLoop(Options options);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Starts the engine, opens the window and loads the first scene. False when the run ends before
    // its first frame; exitStatus() then says how.
    bool Start();
    // One frame: events, the game's update and drawing. False once the run is over (Finish next).
    bool Turn();
    // Desktop runs whose presenting does not wait for the display sleep here until the next frame is due.
    void Pace();
    // The picture, the report and the save at the end; shuts the engine down. Returns the exit status.
    int Finish();

    // The report's fields (but the wall time) as they stand after the last frame, as JSON text.
    std::string Status() const;
    int exitStatus() const { return m_status; }
    const Options& options() const { return m_options; }

private:
    using Clock = std::chrono::steady_clock;

    int Stopped() const;
    void PrintStartupTimes() const;

    Options m_options;
    std::unique_ptr<engine::Runtime> m_runtime;
    std::unique_ptr<engine::Window> m_window;
    engine::Renderer* m_renderer = nullptr;
    std::unique_ptr<engine::SdlInput> m_input;
    int m_listener = 0;
    Clock::time_point m_wallStart, m_last, m_next;
    bool m_fixedFrames = false;
    bool m_paced = false;
    double m_pacedStep = 0.0;
    bool m_paused = false;
    bool m_broken = false;
    bool m_finished = false;
    uint64_t m_frames = 0;
    int m_status = 0;
};
