#pragma once
// What the command line asked for.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::string dataDir;                 // empty: the XDG data directory
    std::string assetDir;                // empty: the build's assets/
    bool headless = false;
    std::string scene;                   // empty: build index 0
    int frames = -1;                     // -1: until the game quits
    double fixedDt = 1.0 / 60.0;
    std::optional<uint64_t> seed;
    std::string report;
    bool verbose = false;

    // stride validate [PATH...]
    bool validate = false;
    std::vector<std::string> validatePaths;
};

int RunGame(const Options& options);
int RunValidate(const Options& options);
