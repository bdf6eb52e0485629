// Cold start of the real game: `stride` is started afresh for every run, as a player starts it, and
// the figures are medians over the runs (the fastest beside them).
//
//   headless   `stride --headless --frames 1`: wall time from the start of the process to its exit,
//              and its CPU time (user + system, every thread);
//   menu       `stride --scene menu --frames 1` in a window: the time to the first drawn menu frame
//              (wall from the start of the process until the game says the frame is drawn, and the
//              CPU time the game had used by then), and the wall time to the exit;
//   fresh/warm a new data folder for every run (no glyph cache), or one kept from run to run.
//
//   start_bench [--runs N] [--stride PATH] [--assets DIR] [--headless-only]
// The window is opened on what the environment gives: a display under xvfb-run, or else offscreen
// (SDL_VIDEODRIVER=offscreen, set when neither is set). LP_NUM_THREADS defaults to 2 (a 2-core
// machine) unless it is set.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RunFigures {
    double wallToExitMs = 0;
    double cpuMs = 0;            // of the whole process, at its exit
    double wallToFrameMs = -1;   // when the game said its first frame was drawn
    double cpuToFrameMs = -1;    // what the game had used by then
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The game's line: "startup: first frame drawn after W ms since main (cpu C ms)".
std::optional<double> CpuOfLine(const std::string& line) {
    const size_t at = line.find("(cpu ");
    if (line.rfind("startup: first frame drawn", 0) != 0 || at == std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(line.c_str() + at + 5, &end);
    if (end == line.c_str() + at + 5) return std::nullopt;
    return v;
}

std::optional<RunFigures> RunOnce(const std::string& stride, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(stride.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    RunFigures f;
    const auto started = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, stride.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        std::fprintf(stderr, "start_bench: cannot start %s: %s\n", stride.c_str(), std::strerror(rc));
        return std::nullopt;
    }
    // Lines as they come: the first frame's is timed when it arrives, not when the process ends.
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const auto now = Clock::now();
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            if (f.wallToFrameMs >= 0) continue;
            if (const auto cpu = CpuOfLine(pending.substr(0, nl))) {
                f.wallToFrameMs = Ms(now - started);
                f.cpuToFrameMs = *cpu;
            }
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    f.wallToExitMs = Ms(Clock::now() - started);
    const auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    f.cpuMs = tv(usage.ru_utime) + tv(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "start_bench: %s ended with status %d\n", stride.c_str(), status);
        return std::nullopt;
    }
    return f;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void Print(const char* label, const char* what, const std::vector<double>& v) {
    std::printf("  %-44s %-26s median %8.2f ms   fastest %8.2f ms\n", label, what, Median(v), Least(v));
}

// One case, `runs` times. `fresh`: a new data folder each run; otherwise one folder warmed by a first,
// uncounted run.
bool Case(const char* label, const std::string& stride, std::vector<std::string> args, int runs, bool fresh, bool window) {
    const fs::path base = fs::temp_directory_path() / ("stride-start-bench-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(base, ec);
    std::vector<double> toExit, cpu, toFrame, cpuToFrame;
    args.push_back("--data-dir");
    args.push_back("");
    for (int r = fresh ? 0 : -1; r < runs; ++r) {
        const fs::path data = fresh ? base / std::to_string(r) : base / "warm";
        fs::create_directories(data, ec);
        args.back() = data.string();
        const auto f = RunOnce(stride, args);
        if (!f) {
            fs::remove_all(base, ec);
            return false;
        }
        if (r < 0) continue;
        toExit.push_back(f->wallToExitMs);
        cpu.push_back(f->cpuMs);
        if (f->wallToFrameMs >= 0) {
            toFrame.push_back(f->wallToFrameMs);
            cpuToFrame.push_back(f->cpuToFrameMs);
        }
    }
    fs::remove_all(base, ec);
    if (window) {
        if (toFrame.size() != toExit.size()) {
            std::fprintf(stderr, "start_bench: %s: the game did not say when its first frame was drawn\n", label);
            return false;
        }
        Print(label, "first frame, wall", toFrame);
        Print("", "first frame, CPU", cpuToFrame);
    }
    Print(window ? "" : label, "to exit, wall", toExit);
    Print("", "to exit, CPU", cpu);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    std::string stride, assets;
    bool headlessOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--stride" && i + 1 < argc) stride = argv[++i];
        else if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else if (a == "--headless-only") headlessOnly = true;
        else {
            std::fprintf(stderr, "usage: start_bench [--runs N] [--stride PATH] [--assets DIR] [--headless-only]\n");
            return 2;
        }
    }
    // The game sits beside the benchmarks in the build folder.
    if (stride.empty()) {
        std::error_code ec;
        stride = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "stride").string();
    }
    if (access(stride.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "start_bench: no game at %s (--stride PATH)\n", stride.c_str());
        return 1;
    }
    setenv("LP_NUM_THREADS", "2", 0);
    const char* display = std::getenv("DISPLAY");
    if (!std::getenv("SDL_VIDEODRIVER") && !(display && *display)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const char* driver = std::getenv("SDL_VIDEODRIVER");

    std::vector<std::string> common{"--startup-times"};
    if (!assets.empty()) common.insert(common.end(), {"--assets", assets});
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    std::printf("%s, %d runs a case, LP_NUM_THREADS=%s, window on %s\n", stride.c_str(), runs, std::getenv("LP_NUM_THREADS"),
                driver ? driver : "the display");
    bool ok = Case("headless --frames 1, fresh data folder", stride, with({"--headless", "--frames", "1"}), runs, true, false);
    if (!headlessOnly) {
        ok = ok && Case("menu in a window, fresh data folder", stride, with({"--scene", "menu", "--frames", "1"}), runs, true, true);
        ok = ok && Case("menu in a window, warm data folder", stride, with({"--scene", "menu", "--frames", "1"}), runs, false, true);
    }
    return ok ? 0 : 1;
}
