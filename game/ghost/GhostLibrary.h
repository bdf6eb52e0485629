#pragma once
// Where the best run of each level is kept: one ghost file per mode and level in the data folder's
// ghosts/ folder, beside the save slots and never inside them (e.g. ghosts/TUTORIAL-0.ghost).
//
// A finished run replaces the kept one when it is faster, with one exception: a run with any assist on
// never replaces an unassisted run. A kept ghost that cannot be read is ignored with a message; when a
// new run is kept in its place, the damaged file is first moved aside (never overwritten).

#include "game/flow/Modes.h"
#include "game/ghost/GhostRecording.h"

#include <filesystem>
#include <optional>
#include <string>

class GhostLibrary {
public:
    static constexpr const char* k_folder = "ghosts";
    static constexpr const char* k_extension = ".ghost";

    static std::filesystem::path Folder();
    static std::filesystem::path PathOf(Modes mode, int level);

    // The kept run of a level; none when there is none, or when it cannot be read (the log says why).
    static std::optional<GhostRecording> LoadBest(Modes mode, int level);

    // The kept best time, for the level screen.
    struct Best {
        float time = 0;
        bool assisted = false;
    };
    static std::optional<Best> BestTime(Modes mode, int level);

    // Whether `run` should replace `kept` (none: nothing kept, or nothing readable).
    static bool Better(const GhostRecording& run, const GhostRecording* kept);

    enum class Outcome { Kept, NotBetter, Failed };
    // Keeps `run` as its level's ghost when it is better than the one kept; `message` says what happened.
    static Outcome Offer(const GhostRecording& run, std::string& message);
};
