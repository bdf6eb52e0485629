/*
 * Finds, compares and replaces the best run kept for each mode and level, with the disk as the
 * only store: nothing is cached, so each query reads and decodes the ghost file again. The mode
 * and level give the file's path, and GhostFile does the reading and writing. Loading gives up
 * with a log warning on a bad file, while offering a run reports through its outcome and message.
 */
#include "game/ghost/GhostLibrary.h"

#include "game/ghost/GhostFile.h"

#include "engine/core/Application.h"
#include "engine/core/FileIO.h"
#include "engine/core/Log.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Seconds(float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(s));
    return text;
}

std::string LevelName(Modes mode, int level) { return ModeText(mode) + " level " + std::to_string(level); }

}  // namespace

fs::path GhostLibrary::Folder() { return engine::Application::persistentDataPath() / k_folder; }

fs::path GhostLibrary::PathOf(Modes mode, int level) {
    return Folder() / (ModeText(mode) + "-" + std::to_string(level) + k_extension);
}

std::optional<GhostRecording> GhostLibrary::LoadBest(Modes mode, int level) {
    const fs::path path = PathOf(mode, level);
    std::error_code ec;
    // symlink_status doesn't follow links, so a link whose target is gone still counts as present
    // and reaches Read. A level with no ghost yet returns here without a warning.
    if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
    std::string error;
    std::optional<GhostRecording> kept = GhostFile::Read(path, error);
    if (!kept) {
        engine::Log::Warning("Ghost " + path.string() + " cannot be read (" + error + "); it is ignored");
        return std::nullopt;
    }
    // The file name alone isn't trusted: a ghost copied or renamed to another level's name decodes
    // well but must not be raced there.
    if (kept->mode != mode || kept->level != level) {
        engine::Log::Warning("Ghost " + path.string() + " holds a run of " + LevelName(kept->mode, kept->level) +
                             ", not of " + LevelName(mode, level) + "; it is ignored");
        return std::nullopt;
    }
    return kept;
}

std::optional<GhostLibrary::Best> GhostLibrary::BestTime(Modes mode, int level) {
    const std::optional<GhostRecording> kept = LoadBest(mode, level);
    if (!kept) return std::nullopt;
    return Best{kept->time, kept->assisted()};
}

// Assists are compared before time: an unassisted 50 s run replaces an assisted 40 s one, and
// never the reverse. Between runs of the same kind an equal time leaves the kept one in place.
bool GhostLibrary::Better(const GhostRecording& run, const GhostRecording* kept) {
    if (!kept) return true;
    if (run.assisted() != kept->assisted()) return !run.assisted();
    return run.time < kept->time;
}

GhostLibrary::Outcome GhostLibrary::Offer(const GhostRecording& run, std::string& message) {
    const fs::path path = PathOf(run.mode, run.level);
    const std::string what = LevelName(run.mode, run.level);
    std::error_code ec;
    std::optional<GhostRecording> kept;
    if (fs::exists(fs::symlink_status(path, ec))) {
        std::string error;
        bool unreadable = false;
        kept = GhostFile::Read(path, error, &unreadable);
        if (!kept && unreadable) {
            // Its content may be whole: it is not ours to replace.
            message = "the ghost of " + what + " cannot be read (" + error + "); this run is not kept";
            return Outcome::Failed;
        }
        if (!kept) {
            // An empty path from MoveAside means the damaged file is still there, so writing now
            // would destroy it. After a successful move `kept` stays empty and the run is written
            // as if it were the level's first.
            if (engine::MoveAside(path, "damaged ghost: " + error).empty()) {
                message = "the damaged ghost of " + what + " cannot be moved aside; this run is not kept";
                return Outcome::Failed;
            }
        } else if (!Better(run, &*kept)) {
            message = "the kept ghost of " + what + " stays (" + Seconds(kept->time) +
                      (kept->assisted() ? ", assisted" : "") + "; this run " + Seconds(run.time) +
                      (run.assisted() ? ", assisted" : "") + ")";
            return Outcome::NotBetter;
        }
    }
    // What a write killed half-way left beside it.
    engine::RemoveStaleTemporaries(path);
    std::string error;
    if (!GhostFile::Write(path, run, &error)) {
        message = "cannot keep the ghost of " + what + ": " + error;
        return Outcome::Failed;
    }
    // `kept` still holds the replaced run, read before the write, so its time can be quoted. With
    // equal assist flags, Better let this run through only because it was faster.
    message = "this run of " + what + " (" + Seconds(run.time) + (run.assisted() ? ", assisted" : "") +
              ") is kept as its ghost" +
              (!kept ? "" : kept->assisted() && !run.assisted() ? ", in place of an assisted run" : ", faster than " + Seconds(kept->time));
    return Outcome::Kept;
}
