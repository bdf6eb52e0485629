#pragma once
// Facts about the running application and the machine: data folder, version, frame rate, quality
// level, network reachability, memory, and opening web links in the user's browser.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    // Where saves and preferences live. Until set, DefaultDataPath() (created on first use).
    static const std::filesystem::path& persistentDataPath();
    // Creates the folder; a failure is logged and the path is kept anyway. Empty: back to the default.
    static void SetPersistentDataPath(std::filesystem::path path);
    // $XDG_DATA_HOME/stride when that is set and absolute, otherwise $HOME/.local/share/stride.
    static std::filesystem::path DefaultDataPath();

    static std::string version();
    // Where the shipped assets are when --assets is not given: beside an installed executable
    // (<prefix>/bin/stride finds <prefix>/share/stride/assets), else the source tree it was built from.
    static std::filesystem::path DefaultAssetPath();
    static std::string platform();  // "Linux"

    // Opens an http:// or https:// link with xdg-open, without a shell and without waiting for it.
    // Anything else, or a link holding spaces or control characters, is refused and logged.
    // When STRIDE_OPEN_URL_LOG names a file, accepted links are appended to it instead (for tests).
    static bool OpenURL(std::string_view url);
    // Whether OpenURL would accept `url`.
    static bool IsOpenableURL(std::string_view url);

    // -1 means the platform default; values below 1 are stored as -1.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // True while the game runs (the default); the main loop clears it when shutting down.
    static bool isPlaying();
    static void SetPlaying(bool playing);

    // Asks the main loop to stop at the end of the frame.
    static void Quit();
    static bool quitRequested();
    static void ClearQuitRequest();

    // A stop from outside (SIGINT, SIGTERM): the frame loop ends and long loads give up at their next
    // object. Safe to call from a signal handler; the signal number is kept for the exit status.
    static void RequestStop(int signal = 0);
    static bool stopRequested();
    static int stopSignal();
    static void ClearStopRequest();

    // LocalArea when the machine has a default route on an interface that is up.
    static NetworkReachability internetReachability();
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);
    // True when `routeTable` (the text of /proc/net/route) holds a usable default route;
    // `interfaceUp` says whether the named interface is up.
    static bool HasDefaultRoute(std::string_view routeTable,
                                const std::function<bool(const std::string&)>& interfaceUp);
};

class QualitySettings {
public:
    static constexpr int k_levelCount = 6;
    static constexpr int k_defaultLevel = 3;

    static int GetQualityLevel();
    static void SetQualityLevel(int level);  // clamped to 0..5
    static const std::vector<std::string>& names();
};

class SystemInfo {
public:
    static int systemMemorySize();         // MB, from /proc/meminfo; 0 when unknown
    static std::string deviceModel();      // DMI product name, or "PC"
    static std::string operatingSystem();  // e.g. "Linux 6.1.0-18-amd64 x86_64"
    // MemTotal of a /proc/meminfo text in MB, 0 when absent.
    static int MemTotalMegabytes(std::string_view meminfo);
};

}  // namespace engine
