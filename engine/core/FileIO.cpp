#include "engine/core/FileIO.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string OsError(int err) { return std::generic_category().message(err); }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A caller that takes no message still gets the failure reported, in the log.
bool Fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    } else {
        Log::Error(message);
    }
    return false;
}

bool WriteAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Opens a fresh temporary file beside `target`; the name is unique within and across processes.
int CreateTemporary(const fs::path& target, mode_t mode, fs::path& tmp, int& err) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1)));
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    err = errno;
    return -1;
}

void SyncFolder(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = 0;
    if (fd < 0 || ::fsync(fd) != 0) err = errno;
    if (fd >= 0) ::close(fd);
    // Some filesystems cannot sync folders at all (EINVAL); the rename is done either way.
    if (err != 0 && err != EINVAL) {
        Log::Warning("replaced " + Quoted(target) + " but could not flush its folder: " + OsError(err));
    }
}

// A rename that never replaces `to`: returns 0 or an errno value (EEXIST when `to` exists).
int RenameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
#else
    int err = 0;  // a C library without the call (the browser build's)
#endif
    // Filesystems without no-replace renames: a hard link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return 0;
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    err = errno;
    if (err == EEXIST) return EEXIST;
    // No hard links either: check, then rename (racy only against someone creating that very name).
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}


}  // namespace

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, std::string* error) {
    if (path.empty() || !path.has_filename()) {
        return Fail(error, "cannot write " + Quoted(path) + ": not a file path");
    }
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            return Fail(error, "cannot write " + Quoted(path) + ": cannot create folder " +
                                   Quoted(path.parent_path()) + ": " + ec.message());
        }
    }

    // A replaced file keeps its permissions (a private file stays private).
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        keepMode = true;
    }

    int err = 0;
    fs::path tmp;
    int fd = CreateTemporary(path, mode, tmp, err);
    if (fd < 0) {
        return Fail(error, "cannot write " + Quoted(path) + ": cannot create temporary file " + Quoted(tmp) +
                               ": " + OsError(err));
    }

    std::string step;  // what failed, if anything
    if (keepMode && ::fchmod(fd, mode) != 0) {
        err = errno;
        step = "cannot set permissions of temporary file " + Quoted(tmp);
    } else if (!WriteAll(fd, bytes, err)) {
        step = "cannot write temporary file " + Quoted(tmp);
    } else if (::fsync(fd) != 0) {
        err = errno;
        step = "cannot flush temporary file " + Quoted(tmp);
    }
    if (::close(fd) != 0 && step.empty()) {
        err = errno;
        step = "cannot close temporary file " + Quoted(tmp);
    }
    if (step.empty() && ::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        step = "cannot rename temporary file " + Quoted(tmp) + " over it";
    }
    if (!step.empty()) {
        ::unlink(tmp.c_str());
        return Fail(error, "cannot write " + Quoted(path) + ": " + step + ": " + OsError(err));
    }

    SyncFolder(path);
    return true;
}

bool ReadFile(const fs::path& path, std::string& out, std::string* error) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        return Fail(error, "cannot read " + Quoted(path) + ": " + OsError(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));

    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            out.clear();
            return Fail(error, "cannot read " + Quoted(path) + ": " + OsError(err));
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

fs::path MoveAside(const fs::path& path, std::string_view reason) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        int err = errno;
        Log::Error("cannot move " + Quoted(path) + " aside (" + std::string(reason) + "): " + OsError(err));
        return {};
    }
    const std::string base = path.string() + ".damaged-" + UtcStamp();
    int err = EEXIST;
    for (int n = 0; n < 10000 && err == EEXIST; ++n) {
        fs::path candidate = n == 0 ? base : base + "-" + std::to_string(n);
        err = RenameNoReplace(path, candidate);
        if (err == 0) {
            Log::Warning("moved damaged file " + Quoted(path) + " aside to " + Quoted(candidate) + ": " +
                         std::string(reason));
            return candidate;
        }
    }
    Log::Error("cannot move " + Quoted(path) + " aside (" + std::string(reason) + "): " + OsError(err));
    return {};
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

}  // namespace engine
