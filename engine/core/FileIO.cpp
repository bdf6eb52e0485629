/*
 * Reads and replaces whole files so that a reader finds either the old content or the new, and
 * reports each failure as a message. A write goes to a temporary file beside the target, is
 * flushed, and is then renamed over it; temporaries left by dead processes are recognised by the
 * process id in their name and removed. Reads are bounded in size, and JSON is also bounded in
 * nesting before it is parsed. A file found damaged can be moved aside under a new name that never
 * replaces an existing one. Helpers return errno values, which the public functions turn into
 * text.
 */
#include "engine/core/FileIO.h"

#include "engine/core/Log.h"
#include "engine/core/PersistentStorage.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string OsError(int err) { return std::generic_category().message(err); }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A caller that takes no message still gets the failure reported, in the log.
bool Fail(std::string* error, std::string message) {
    // The message goes to one place only: the caller's string if there is one, otherwise the log.
    // The constant false result lets callers write `return Fail(...)`.
    if (error) {
        *error = std::move(message);
    } else {
        Log::Error(message);
    }
    return false;
}

// A single write may take only part of the data, so the loop drops what was written and goes on
// with the rest. Empty input succeeds without a system call. `err` is set only on failure.
bool WriteAll(int fd, std::string_view bytes, int& err) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // Interrupted by a signal before anything was written: the same bytes are tried again.
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Temporaries are `.<name>.tmp-<pid>-<n>`: hidden, beside the target, and telling whose they are.
std::string TemporaryPrefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

// The writer's process id of a temporary of `target` named `name`, or 0 when it is named otherwise.
pid_t TemporaryOwner(const fs::path& target, const std::string& name) {
    // For the target save.json the prefix is ".save.json.tmp-", so ".save.json.tmp-4711-3" leaves
    // "4711-3" and gives 4711, while ".save.json.tmp-12a-3" gives 0.
    const std::string prefix = TemporaryPrefix(target);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    auto digits = [](std::string_view t) {
        // At most 19 digits always fit an unsigned long long, so the std::stoull below cannot
        // throw for range.
        return !t.empty() && t.size() <= 19 && t.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash)) ||
        !digits(std::string_view(rest).substr(dash + 1)))
        return 0;
    const unsigned long long pid = std::stoull(rest.substr(0, dash));
    // The range check matters because the result is handed to kill(), where 0 and negative values
    // address process groups rather than one process.
    return pid > 0 && pid <= static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()) ? static_cast<pid_t>(pid) : 0;
}

// Opens a fresh temporary file beside `target`; the name is unique within and across processes.
int CreateTemporary(const fs::path& target, mode_t mode, fs::path& tmp, int& err) {
    // Shared by all threads of the process; the process id in the name separates it from other
    // processes.
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = folder / (TemporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        // O_EXCL makes the open fail when the name exists, so a file left by an earlier process
        // with the same id is never reused. EEXIST moves on to the next counter value; any other
        // error ends the attempts.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    err = errno;
    return -1;
}

// The rename changes the folder's entry, not the file's data, so the folder needs its own flush to
// make the new name survive a power loss. A failure only warns, because the new content is already
// in place.
void SyncFolder(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int err = 0;
    // errno is saved before close() can overwrite it.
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
    // Only errors that can mean "not supported here" fall through to the hard link; others, EEXIST
    // among them, are the real answer.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
#else
    int err = 0;  // a C library without the call (the browser build's)
#endif
    // Filesystems without no-replace renames: a hard link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // After the link both names lead to the same file, and removing the old one completes the
        // move. If that fails, the new name is taken away again and the file stays where it was.
        if (::unlink(from.c_str()) == 0) return 0;
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    err = errno;
    if (err == EEXIST) return EEXIST;
    // No hard links either: check, then rename (racy only against someone creating that very name).
    struct stat st {};
    // lstat rather than stat, so that a symbolic link whose target is gone still counts as an
    // existing name.
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}


}  // namespace

// Any failure before the rename succeeds leaves the old file untouched and removes the temporary.
// Missing parent folders are created first and stay even when the write then fails.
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
    // Only an existing regular file passes on its permissions. A new file is created with 0666
    // less the process's umask.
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
    // The umask also cuts the mode given to open(), so the old permissions are set again
    // explicitly: with umask 022 a 0664 file would otherwise come back as 0644. The chain stops at
    // the first step that fails.
    if (keepMode && ::fchmod(fd, mode) != 0) {
        err = errno;
        step = "cannot set permissions of temporary file " + Quoted(tmp);
    } else if (!WriteAll(fd, bytes, err)) {
        step = "cannot write temporary file " + Quoted(tmp);
    } else if (::fsync(fd) != 0) {
        err = errno;
        step = "cannot flush temporary file " + Quoted(tmp);
    }
    // The descriptor is closed whatever happened before, but a close error is recorded only when
    // no earlier step failed, so the first cause is the one reported.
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

    // Reached only once the rename has succeeded; nothing from here on turns the result into a
    // failure.
    SyncFolder(path);
    PersistentStorage::Sync();
    return true;
}

// Returns how many files were removed. A folder that cannot be opened, such as one not created
// yet, ends the loop at once and gives 0.
int RemoveStaleTemporaries(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    std::vector<fs::path> stale;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const pid_t owner = TemporaryOwner(target, it->path().filename().string());
        // symlink_status does not follow links, so a symbolic link with a matching name is left
        // alone.
        if (owner == 0 || it->symlink_status(ec).type() != fs::file_type::regular) continue;
        // A writer still running may be about to rename it.
        if (::kill(owner, 0) == 0 || errno == EPERM) continue;
        // Files are collected first and deleted after the scan, because whether a directory
        // iterator notices changes made during the scan is unspecified.
        stale.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& p : stale) {
        // False without an error means the file had already gone; it is then neither counted nor
        // logged.
        if (fs::remove(p, ec)) {
            ++removed;
            Log::Info("removed " + Quoted(p) + ", left by a write of " + Quoted(target) + " that never finished");
        } else if (ec) {
            Log::Warning("cannot remove " + Quoted(p) + ", left by an unfinished write: " + ec.message());
        }
    }
    return removed;
}

// On failure `out` is left empty, never partly filled, and `failure` gives the kind for callers
// that must tell a missing file from an unreadable one. A file of exactly maxBytes is accepted.
bool ReadFile(const fs::path& path, std::string& out, std::string* error, std::size_t maxBytes,
              ReadFailure* failure) {
    out.clear();
    auto fail = [&](ReadFailure why, std::string message) {
        if (failure) *failure = why;
        out.clear();
        return Fail(error, "cannot read " + Quoted(path) + ": " + message);
    };
    if (failure) *failure = ReadFailure::None;
    // Non-blocking open: a FIFO would otherwise wait for a writer before the type could be checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist and counts
        // as missing too.
        return fail(err == ENOENT || err == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable, OsError(err));
    }
    struct stat st {};
    // The open descriptor is examined, not the path, so the file checked is the one that is read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fail(ReadFailure::Unreadable, OsError(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReadFailure::NotRegular, "not a regular file");
    }
    auto tooLarge = [&] {
        return fail(ReadFailure::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge();
    }
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));

    // The size is checked again while reading: files of /proc report 0, and a file may grow.
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fail(ReadFailure::Unreadable, OsError(err));
        }
        // Checked before appending, so `out` never holds more than maxBytes. With a limit of 100,
        // a file that reports size 0 but delivers 150 bytes is refused here.
        if (out.size() + static_cast<std::size_t>(got) > maxBytes) {
            ::close(fd);
            return tooLarge();
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

// Counts open brackets without parsing: `[{"a":"]"}]` gives 2, since the bracket inside the string
// is skipped. Text without brackets gives 0. Past `limit` the scan stops, so the result is then
// limit + 1 and not the true depth.
int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closing bracket too many is ignored here; reporting malformed text is left to the
            // parser.
            --depth;
        }
    }
    return deepest;
}

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& error, int maxDepth) {
    out = nlohmann::json();
    // Depth is checked before the parser builds any values. With maxDepth 2, `[[[` is refused at
    // its third bracket.
    if (JsonNestingDepth(text, maxDepth) > maxDepth) {
        error = "not valid JSON: nested more than " + std::to_string(maxDepth) + " levels deep";
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // Every kind: a number beyond double range is out_of_range, not a parse_error.
        out = nlohmann::json();
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
}

bool ReadJsonFile(const fs::path& path, nlohmann::json& out, std::string& error, std::size_t maxBytes,
                  ReadFailure* failure) {
    std::string text;
    // ReadFile always gets a string for its message here, so nothing is logged and the caller
    // decides what to do with the error.
    if (!ReadFile(path, text, &error, maxBytes, failure)) return false;
    if (ParseJson(text, out, error)) return true;
    error = Quoted(path) + ": " + error;
    // Content marks a file that was read in full but did not parse; ReadFile had left the value at
    // None.
    if (failure) *failure = ReadFailure::Content;
    return false;
}

// Accepts a single path component. `why` may be null and is written only on refusal.
bool IsPlainFileName(std::string_view name, std::size_t maxLength, std::string* why) {
    auto no = [&](std::string message) {
        if (why) *why = std::move(message);
        return false;
    };
    if (name.empty()) return no("a file name cannot be empty");
    if (name == "." || name == "..") return no("\"" + std::string(name) + "\" is not a file name");
    if (name.find('/') != std::string_view::npos) return no("a file name cannot contain '/' (it stays in its folder)");
    if (name.find('\0') != std::string_view::npos) return no("a file name cannot contain a NUL byte");
    // The limit counts bytes, not characters: in UTF-8 "é.txt" is 6 long.
    if (name.size() > maxLength)
        return no("a file name has at most " + std::to_string(maxLength) + " bytes, found " + std::to_string(name.size()));
    return true;
}

// Returns the new path, or an empty one when the file could not be moved; both outcomes are
// logged.
fs::path MoveAside(const fs::path& path, std::string_view reason) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        int err = errno;
        Log::Error("cannot move " + Quoted(path) + " aside (" + std::string(reason) + "): " + OsError(err));
        return {};
    }
    const std::string base = path.string() + ".damaged-" + UtcStamp();
    int err = EEXIST;
    // The stamp has a resolution of one second, so names can collide. The first try is the bare
    // stamped name, then "-1", "-2" and so on; an error other than EEXIST ends the loop.
    for (int n = 0; n < 10000 && err == EEXIST; ++n) {
        fs::path candidate = n == 0 ? base : base + "-" + std::to_string(n);
        err = RenameNoReplace(path, candidate);
        if (err == 0) {
            Log::Warning("moved damaged file " + Quoted(path) + " aside to " + Quoted(candidate) + ": " +
                         std::string(reason));
            PersistentStorage::Sync();
            return candidate;
        }
    }
    Log::Error("cannot move " + Quoted(path) + " aside (" + std::string(reason) + "): " + OsError(err));
    return {};
}

// Gives year, month and day, a dash, then hours, minutes and seconds, so stamps with four-digit
// years sort by time as text. UTC keeps that order through daylight saving changes.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

}  // namespace engine
