#pragma once
// What the command line asked for.

#include <chrono>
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
    // Print how long the start took, up to the first frame drawn (start_bench reads the line).
    bool startupTimes = false;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();  // main's entry

    // Input: play a recorded file instead of devices, record what is played, trace the player.
    std::string replay;
    std::string record;
    std::string trace;

    // Window and pictures.
    std::string screenshot;              // PNG of the last frame
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string quality;                 // "low" or "high"; empty: the player's preference

    // Skip the splash's and the loading screen's waits (short replays and tests).
    bool fast = false;
    // Show the on-screen touch controls whatever the settings say.
    bool touch = false;

    // Start a level straight away: mode by name, level by number.
    std::string mode;
    int level = -1;

    // A ghost to race (or, with watchGhost, to watch: this one or the level's best), and the assist
    // options of this run (AssistSettings::Parse's form), remembered nowhere.
    std::string ghost;
    bool watchGhost = false;
    std::string assist;

    // stride ghost show FILE
    bool ghostShow = false;
    std::string ghostFile;

    // stride save list | stride save show N [--json]
    bool saveList = false;
    bool saveShow = false;
    int saveSlot = -1;
    bool saveJson = false;

    // stride events [--follow]
    bool events = false;
    bool eventsFollow = false;
    // stride scene vary FILE [--random] [--dry-run] | stride scene prune FILE [--dry-run]
    bool sceneVary = false;
    bool scenePrune = false;
    std::string sceneFile;
    bool sceneRandom = false;
    bool sceneDryRun = false;

    // stride levels pictures [--out DIR]
    bool levelPictures = false;
    std::string picturesOut;
    int picturesWidth = 520;             // twice the card's picture, for sharp cards on large screens
    int picturesHeight = 220;

    // stride fonts bake [--out DIR]
    bool fontsBake = false;
    std::string fontsOut;

    // stride validate [PATH...]
    bool validate = false;
    std::vector<std::string> validatePaths;
};

int RunGame(const Options& options);
int RunValidate(const Options& options);
int RunSaveTool(const Options& options);
int RunEvents(const Options& options);
int RunSceneTool(const Options& options);
int RunLevelPictures(const Options& options);
int RunGhostTool(const Options& options);
int RunFontTool(const Options& options);
