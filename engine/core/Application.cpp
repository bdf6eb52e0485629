/*
 * Holds process-wide settings and answers questions about the Linux host: folders, links, network,
 * memory and names. Most settings live in one AppState without a lock, while the stop signal is
 * kept apart so that a signal handler can set it. Host queries read environment variables or
 * system files and fall back to a plain value when those give nothing usable. A link is checked
 * first, then either recorded in a log or handed to a detached program.
 */
#include "engine/core/Application.h"

#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <system_error>

// Both are set for this file only, so that a new version or build folder rebuilds one file.
#ifndef STRIDE_VERSION
#define STRIDE_VERSION "0.0.0"
#endif
#ifndef STRIDE_SOURCE_ASSET_DIR
#define STRIDE_SOURCE_ASSET_DIR "assets"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty dataPath means not chosen yet, a targetFrameRate of -1 means no target, and an empty
// reachabilityOverride means the system is asked.
struct AppState {
    fs::path dataPath;
    int targetFrameRate = -1;
    bool playing = true;
    bool quitRequested = false;
    std::optional<NetworkReachability> reachabilityOverride;
    int qualityLevel = QualitySettings::k_defaultLevel;
};

AppState& State() {
    // Built on first use, so a call made during another file's static initialisation still finds a
    // complete object.
    static AppState state;
    return state;
}

// A variable that is set but empty counts as unset. The pointer refers to the environment itself,
// so copy the text before anything changes that variable.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void CreateFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Failure is only logged; callers keep the path, and later writes to it report their own
    // errors.
    if (ec) Log::Error("cannot create data folder '" + path.string() + "': " + ec.message());
}

std::string Trimmed(std::string_view text) {
    const char* space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(space);
    return std::string(text.substr(first, last - first + 1));
}

// A refused link may hold anything; keep the log line one printable line.
std::string Printable(std::string_view text) {
    constexpr std::size_t k_max = 200;
    std::string out;
    // The limit counts input bytes, and an escaped byte grows to four characters. Unsigned char
    // keeps the shift below within the hex table for bytes above 0x7F. Backslash is escaped too,
    // so a newline (\x0a) cannot be confused with those four characters typed literally.
    for (unsigned char c : text.substr(0, k_max)) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    if (text.size() > k_max) out += "...";
    return out;
}

// The prefix must already be lower case, since only the text is folded. Folding covers ASCII
// letters alone and does not depend on the locale.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool AppendLine(const char* file, std::string_view line) {
    int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string text(line);
    text += '\n';
    // One write, so that lines from several processes never interleave.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The close comes first in the expression so that the descriptor is released even after a
    // failed write.
    return ::close(fd) == 0 && ok;
}

std::string FindOnPath(const std::string& program) {
    const char* path = NonEmptyEnv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty PATH entry, as between two colons in a row, means the current folder by Unix
        // convention.
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + program;
        struct stat st {};
        // Folders can carry the execute bit as well, so the regular-file test is needed beside
        // access.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Starts `program url` detached: the intermediate child exits at once and is reaped here, so the
// launched program never becomes our zombie and we never wait for it.
bool Launch(const std::string& program, const std::string& url) {
    // The arguments go straight to execv with no shell between, so characters such as & or ; in
    // the link keep no special meaning. The strings are local copies because argv needs writable,
    // null-terminated text.
    std::string arg0 = "xdg-open";
    std::string arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};  // built before fork: the child must not allocate

    pid_t child = ::fork();
    if (child < 0) {
        int err = errno;
        Log::Error("cannot open link: fork failed: " + std::generic_category().message(err));
        return false;
    }
    if (child == 0) {
        pid_t grandchild = ::fork();
        // The exit status tells the parent whether the second fork worked. _exit skips exit
        // handlers and the flushing of stdio buffers copied from the parent. A later execv failure
        // happens in the grandchild and is not seen by the caller.
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        ::setsid();
        // A blocked signal mask and ignored signals survive exec, so both are reset before the new
        // program starts.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            // If stdin was closed, open may return descriptor 0 itself, and closing it would undo
            // the redirection.
            if (devNull != STDIN_FILENO) ::close(devNull);
        }
#ifdef __linux__
        ::close_range(3, ~0U, 0);
#else
        for (long fd = 3, open = ::sysconf(_SC_OPEN_MAX); fd < open; ++fd) ::close(static_cast<int>(fd));
#endif
        ::execv(program.c_str(), argv);
        ::_exit(127);
    }
    int status = 0;
    pid_t reaped;
    // A signal can interrupt the wait; without the retry the intermediate child could stay behind
    // as a zombie.
    do {
        reaped = ::waitpid(child, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // ECHILD: a SIGCHLD handler of the program reaped it first, which is fine.
    if (reaped == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        Log::Error("cannot open link: could not start " + program);
        return false;
    }
    return true;
}

bool InterfaceUp(const std::string& name) {
    // The name becomes one path component below, so anything that would lead out of the network
    // folder is rejected.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    std::string text, error;
    // When the interface cannot be looked at, the route table's own "up" flag has to do.
    if (!ReadFile("/sys/class/net/" + name + "/flags", text, &error)) return true;
    std::string flags = Trimmed(text);
    std::string_view digits = flags;
    // from_chars accepts no 0x prefix, even in base 16. For example 0x1003 is parsed as 1003,
    // whose lowest bit is set, so the interface is up.
    if (digits.starts_with("0x")) digits.remove_prefix(2);
    unsigned value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // Unparsable flags are treated like an unreadable file: the route table's word stands.
    if (result.ec != std::errc()) return true;
    constexpr unsigned k_iffUp = 0x1;
    return (value & k_iffUp) != 0;
}

}  // namespace

// Resolves and creates the folder on the first call. The returned reference is to the stored path,
// so a later SetPersistentDataPath changes what it shows.
const fs::path& Application::persistentDataPath() {
    AppState& s = State();
    if (s.dataPath.empty()) {
        s.dataPath = DefaultDataPath();
        CreateFolder(s.dataPath);
    }
    return s.dataPath;
}

void Application::SetPersistentDataPath(fs::path path) {
    AppState& s = State();
    if (path.empty()) {
        s.dataPath.clear();  // back to the default, made when next asked for
        return;
    }
    // Absolute, so that a later change of working folder cannot move the saves.
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // If the path cannot be made absolute, it is kept as given.
    s.dataPath = ec ? std::move(path) : std::move(absolute);
    CreateFolder(s.dataPath);
}

// Tries XDG_DATA_HOME, then HOME, then the user database, then the temporary folder. Relative
// values are passed over because their meaning would shift with the working folder. Nothing is
// created here.
fs::path Application::DefaultDataPath() {
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "stride";
    }
    fs::path home;
    if (const char* env = NonEmptyEnv("HOME"); env && fs::path(env).is_absolute()) {
        home = env;
    } else {
        passwd entry{};
        passwd* found = nullptr;
        // The entry's strings point into this buffer, so pw_dir is copied into home before the
        // block ends. A user without an entry gives a zero return with found still null, hence
        // both tests.
        char buffer[4096];
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
            fs::path(found->pw_dir).is_absolute()) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) {
        std::error_code ec;
        fs::path tmp = fs::temp_directory_path(ec);
        return (ec ? fs::path("/tmp") : tmp) / "stride";
    }
    return home / ".local" / "share" / "stride";
}

std::string Application::version() { return STRIDE_VERSION; }

fs::path Application::DefaultAssetPath() {
    std::error_code ec;
    // The link gives the running binary's own location, whatever the working folder is. For a
    // binary in /opt/x/bin the candidates are /opt/x/share/stride/assets and then
    // /opt/x/bin/assets. A candidate counts only if it holds scenes/build.json; otherwise the
    // compiled-in folder is used.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        for (const fs::path& candidate : {dir.parent_path() / "share" / "stride" / "assets", dir / "assets"})
            if (fs::is_regular_file(candidate / "scenes" / "build.json", ec)) return candidate;
    }
    return fs::path(STRIDE_SOURCE_ASSET_DIR);
}

std::string Application::platform() { return "Linux"; }

bool Application::IsOpenableURL(std::string_view url) {
    constexpr std::size_t k_maxLength = 8192;
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (url.size() > k_maxLength || rest.empty() || rest.front() == '/') return false;  // no host
    // Printable ASCII only: spaces and control characters have no place in a link (non-ASCII must be
    // percent-encoded), and they are what would smuggle a second meaning into it.
    return std::all_of(url.begin(), url.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c > 0x20 && c < 0x7F;
    });
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableURL(url)) {
        Log::Warning("refused to open link \"" + Printable(url) +
                     "\": only http:// and https:// links without spaces or control characters are opened");
        return false;
    }
    const std::string link(url);
    // When this variable names a file, the link is appended there and no program starts. The check
    // above still applies, and true then means recorded.
    if (const char* hook = NonEmptyEnv("STRIDE_OPEN_URL_LOG")) {
        if (!AppendLine(hook, link)) {
            int err = errno;
            Log::Error(std::string("cannot append link to '") + hook +
                       "': " + std::generic_category().message(err));
            return false;
        }
        Log::Info("link recorded instead of opened: " + link);
        return true;
    }
    const std::string program = FindOnPath("xdg-open");
    if (program.empty()) {
        Log::Warning("cannot open link " + link + ": xdg-open not found");
        return false;
    }
    Log::Info("opening link " + link);
    return Launch(program, link);
}

int Application::targetFrameRate() { return State().targetFrameRate; }

void Application::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates are all stored as -1, so readers have one value to test for.
    State().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

bool Application::isPlaying() { return State().playing; }

void Application::SetPlaying(bool playing) { State().playing = playing; }

// Only raises a flag, which stays up until ClearQuitRequest.
void Application::Quit() { State().quitRequested = true; }

bool Application::quitRequested() { return State().quitRequested; }

void Application::ClearQuitRequest() { State().quitRequested = false; }

namespace {
// volatile sig_atomic_t is the type that the language lets a signal handler write to.
volatile std::sig_atomic_t g_stopSignal = -1;  // -1: no stop asked for
}  // namespace

// Must stay a plain store so that it can run inside a signal handler. A signal of 0 asks for a
// stop without naming a signal.
void Application::RequestStop(int signal) { g_stopSignal = signal; }

bool Application::stopRequested() { return g_stopSignal >= 0; }

// Gives 0 both for no stop and for a stop without a signal; stopRequested tells them apart.
int Application::stopSignal() { return g_stopSignal > 0 ? static_cast<int>(g_stopSignal) : 0; }

void Application::ClearStopRequest() { g_stopSignal = -1; }

NetworkReachability Application::internetReachability() {
    AppState& s = State();
    // The override is returned before the cache is touched, so clearing it brings back the cached
    // or a fresh answer.
    if (s.reachabilityOverride) return *s.reachabilityOverride;

    // Game code may ask every frame: look at the route table at most once a second.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point checkedAt;
    static bool checked = false;
    static NetworkReachability cached = NetworkReachability::NotReachable;
    Clock::time_point now = Clock::now();
    // The checked flag forces a first look, because a steady clock's zero point is unspecified and
    // may lie less than a second back.
    if (!checked || now - checkedAt >= std::chrono::seconds(1)) {
        std::string table, error;
        // No traffic is sent: the answer says that a default route exists, not that a remote host
        // replies. An unreadable table counts as no route.
        bool routed = ReadFile("/proc/net/route", table, &error) && HasDefaultRoute(table, InterfaceUp);
        cached =
            routed ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
        checkedAt = now;
        checked = true;
    }
    return cached;
}

void Application::SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
    State().reachabilityOverride = reachability;
}

bool Application::HasDefaultRoute(std::string_view routeTable,
                                  const std::function<bool(const std::string&)>& interfaceUp) {
    constexpr unsigned k_rtfUp = 0x1;
    constexpr unsigned k_rtfReject = 0x200;
    while (!routeTable.empty()) {
        auto newline = routeTable.find('\n');
        std::string_view line = routeTable.substr(0, newline);
        routeTable.remove_prefix(newline == std::string_view::npos ? routeTable.size() : newline + 1);

        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        std::vector<std::string_view> fields;
        // The mask is the eighth field, so splitting stops there; shorter lines are skipped below.
        while (fields.size() < 8) {
            auto start = line.find_first_not_of(" \t");
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            auto end = line.find_first_of(" \t");
            fields.push_back(line.substr(0, end));
            line.remove_prefix(end == std::string_view::npos ? line.size() : end);
        }
        // A default route has an all-zero destination and mask. The heading line drops out here
        // too, as its second field is a word.
        if (fields.size() < 8 || fields[1] != "00000000" || fields[7] != "00000000") continue;
        unsigned flags = 0;
        auto parsed = std::from_chars(fields[3].data(), fields[3].data() + fields[3].size(), flags, 16);
        // Flags are hexadecimal: 0003 has the up bit and passes, while 0201 is up but also carries
        // the reject bit and is skipped.
        if (parsed.ec != std::errc() || !(flags & k_rtfUp) || (flags & k_rtfReject)) continue;
        // An empty interfaceUp accepts the table's own flag. Otherwise a refusal moves on to the
        // next line, since another interface may hold a default route too.
        if (!interfaceUp || interfaceUp(std::string(fields[0]))) return true;
    }
    return false;
}

int QualitySettings::GetQualityLevel() { return State().qualityLevel; }

void QualitySettings::SetQualityLevel(int level) {
    // Out-of-range levels move to the nearest end, so -3 is stored as 0.
    State().qualityLevel = std::clamp(level, 0, k_levelCount - 1);
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> k_names = {"Very Low", "Low", "Medium",
                                                     "High", "Very High", "Ultra"};
    return k_names;
}

int SystemInfo::MemTotalMegabytes(std::string_view meminfo) {
    constexpr std::string_view k_key = "MemTotal:";
    std::size_t at = 0;
    while (at < meminfo.size()) {
        auto newline = meminfo.find('\n', at);
        std::string_view line =
            meminfo.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
        // Advance before the key test, or the continue below would look at the same line forever.
        at = newline == std::string_view::npos ? meminfo.size() : newline + 1;
        if (!line.starts_with(k_key)) continue;
        line.remove_prefix(k_key.size());
        auto digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos) return 0;
        line.remove_prefix(digits);
        unsigned long long kilobytes = 0;
        // Parsing stops at the space before the unit: "MemTotal: 16384000 kB" gives 16384000,
        // which becomes 16000 megabytes. A number too large for the type is an error and gives 0.
        auto parsed = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
        if (parsed.ec != std::errc()) return 0;
        unsigned long long megabytes = kilobytes / 1024;
        // Capped before the cast, since a larger value would not fit in an int.
        return static_cast<int>(std::min<unsigned long long>(megabytes, std::numeric_limits<int>::max()));
    }
    return 0;
}

// A result of 0 means that the size is unknown.
int SystemInfo::systemMemorySize() {
    std::string text, error;
    return ReadFile("/proc/meminfo", text, &error) ? MemTotalMegabytes(text) : 0;
}

std::string SystemInfo::deviceModel() {
    std::string text, error;
    // Not every machine exposes a product name, and one that does may leave it blank; both cases
    // give "PC".
    if (!ReadFile("/sys/devices/virtual/dmi/id/product_name", text, &error)) return "PC";
    std::string model = Trimmed(text);
    return model.empty() ? "PC" : model;
}

std::string SystemInfo::operatingSystem() {
    utsname name{};
    if (::uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace engine
