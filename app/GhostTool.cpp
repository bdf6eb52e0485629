// stride ghost show FILE: what a ghost file holds (level, mode, time, frames, size, assists,
// checkpoints), read with the same bounds as the game reads it. Changes nothing.

#include "app/Options.h"
#include "game/assist/AssistSettings.h"
#include "game/ghost/GhostFile.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Prints a ghost file's contents as labelled lines on stdout. RunGhostTool gets the recording from
// GhostFile::Read; if that fails, only the error appears, on stderr, and the status is 1. Seconds
// gives the times one two-decimal form.
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

}  // namespace

int RunGhostTool(const Options& o) {
    std::string error;
    const std::optional<GhostRecording> ghost = GhostFile::Read(o.ghostFile, error);
    if (!ghost) {
        std::cerr << "stride: cannot read ghost " << o.ghostFile << ": " << error << "\n";
        return 1;
    }
    std::error_code ec;
    // The error_code overload does not throw: if the size cannot be had, 0 is printed and the rate
    // left out.
    const auto bytes = std::filesystem::file_size(o.ghostFile, ec);
    const double duration = ghost->duration();
    std::cout << "level: " << ghost->level << "\n";
    std::cout << "mode: " << ModeText(ghost->mode) << "\n";
    std::cout << "time: " << Seconds(ghost->time) << "\n";
    std::cout << "frames: " << ghost->frameCount() << " over " << Seconds(duration) << "\n";
    std::cout << "size: " << (ec ? 0 : bytes) << " bytes";
    if (!ec && duration > 0) {
        char perMinute[48];
        // 30720 bytes over 20 s are 30 KB, times 60 / 20 gives 90.0 KB a minute. The duration
        // check above prevents a division by zero.
        std::snprintf(perMinute, sizeof perMinute, " (%.1f KB a minute)", static_cast<double>(bytes) / 1024.0 * 60.0 / duration);
        std::cout << perMinute;
    }
    std::cout << "\n";
    std::cout << "assists: " << AssistSettings::FromFlags(ghost->assists, ghost->gameSpeed).Describe() << "\n";
    std::cout << "checkpoints:";
    if (ghost->splits.empty()) std::cout << " none";
    // Split times are scaled by 1e-6, so 12340000 prints as 12.34 s. Comparing addresses finds the
    // last split, which gets no comma; this needs s to stay a reference.
    for (const auto& s : ghost->splits)
        std::cout << " " << s.checkpoint << " at " << Seconds(static_cast<double>(s.time) * 1e-6) << (&s == &ghost->splits.back() ? "" : ",");
    std::cout << "\n";
    return 0;
}
