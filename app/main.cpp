// stride: the game, headless runs, and developer commands.
// Exit codes: 0 success, 1 failure at run time, 2 bad usage.

#include "app/Options.h"
#include "engine/core/Application.h"
#include "engine/core/FloatChars.h"
#include "game/GameClasses.h"
#include "game/assist/AssistSettings.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

namespace {

// CLI11's range check lets NaN through (every comparison with it is false), and its conversion of
// numbers past the type's range is not an error everywhere: both are checked on the text here.
const CLI::Validator k_finite(
    [](std::string& text) -> std::string {
        double value = 0;
        // Parsing stops at the first character that doesn't fit, so end must reach the end of the
        // text: "0.02s" stops at the s and is refused. Text that reads as infinity or NaN gets
        // through the parse and falls to isfinite.
        const auto [end, ec] = engine::FloatFromChars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return "expected a finite number, found " + text;
        return {};
    },
    "FINITE");

const CLI::Validator k_uint64(
    [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        // An unsigned from_chars takes no sign, blank or base prefix: "-1" fails at once, "0x10"
        // stops after the 0, and 18446744073709551616, one past the largest value, comes back as
        // out of range.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            return "expected a whole number from 0 to 18446744073709551615, found " + text;
        // An empty string is how a CLI11 validator accepts. The parsed value is thrown away, as
        // CLI11 converts the unchanged text into the option itself.
        return {};
    },
    "UINT64");

}  // namespace

// Binds every option and subcommand to the one Options object, lets the parser fill it, then hands
// it to the function of the subcommand that was given, whose result becomes the exit code. Without
// a subcommand the run falls through to RunGame.
int main(int argc, char** argv) {
    Options o;  // first: it notes when main began
    RegisterGameClasses();
    CLI::App app{"stride: a 3D lane platformer"};
    app.set_version_flag("--version", engine::Application::version());
    app.add_option("--data-dir", o.dataDir, "Folder for saves, preferences and the log (default: $XDG_DATA_HOME/stride)");
    app.add_option("--assets", o.assetDir, "Asset folder (default: the assets/ of this build)");
    app.add_flag("--headless", o.headless, "Run without a window, with a fixed frame time");
    app.add_option("--scene", o.scene, "Scene to start in, by name (default: build index 0)");
    app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    // Both checks must pass: 0.00005 is finite but below the range, while NaN slips past the range
    // and is caught by k_finite.
    app.add_option("--fixed-dt", o.fixedDt, "Frame time of headless runs in seconds (default 1/60)")
        ->check(k_finite & CLI::Range(0.0001, 1.0));
    // The seed is optional rather than defaulted, so --seed 0 is a real seed and differs from
    // giving none: StartEngine seeds the global generator only when a value is present.
    app.add_option("--seed", o.seed, "Seed of the game's random numbers")->check(k_uint64);
    app.add_option("--report", o.report, "Write a JSON summary of the run to this file at exit");
    app.add_flag("-v,--verbose", o.verbose, "Log debug messages too");
    app.add_flag("--startup-times", o.startupTimes,
                 "Print the time from the start to the first drawn frame (wall since main, and CPU time)");
    app.add_option("--replay", o.replay, "Play recorded input from this JSON file instead of the devices");
    app.add_option("--record", o.record, "Record the input played into this JSON file");
    app.add_option("--trace", o.trace, "Write one JSON line per frame about the player to this file");
    app.add_option("--screenshot", o.screenshot, "Write the last frame as a PNG to this file");
    app.add_option("--width", o.width, "Window width in pixels")->check(CLI::Range(64, 16384));
    app.add_option("--height", o.height, "Window height in pixels")->check(CLI::Range(64, 16384));
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    app.add_option("--quality", o.quality,
                   "Drawing quality for this run: high (soft shadows, smoothed edges) or low (for slow machines); "
                   "default: the preference \"RenderQuality\", else high")
        ->check(CLI::IsMember({"low", "high"}));
    app.add_flag("--fast", o.fast, "Skip the splash and loading screen waits");
    app.add_flag("--touch", o.touch, "Show the on-screen touch controls");
    // Kept in a variable because --level below names it in needs(). The match is exact, so
    // "starter" in small letters is refused.
    CLI::Option* mode = app.add_option("--mode", o.mode, "Start a level at once: the mode by name")
        ->check(CLI::IsMember({"TUTORIAL", "STARTER", "ADVANCE", "INFINITE_RUNNER"}));
    // A level number means nothing without its mode; ignoring it would start somewhere else.
    app.add_option("--level", o.level, "Start a level at once: its number within the mode (needs --mode)")
        ->check(CLI::NonNegativeNumber)
        ->needs(mode);

    app.add_option("--ghost", o.ghost, "Race the ghost in this file (a run kept in the data folder's ghosts/)");
    app.add_flag("--watch-ghost", o.watchGhost, "Watch the ghost (--ghost, or the level's best run) instead of racing it");
    app.add_option("--assist", o.assist,
                   "Assist options for this run only: speed=50..100 (steps of 10), air-jump, no-damage, grace-jump, "
                   "comma-separated, or none")
        ->check([](const std::string& text) {
            // Parsed only to test the text; v is dropped and o.assist keeps the string as typed.
            AssistSettings::Values v;
            std::string error;
            // Parse must fill error whenever it returns false, since an empty message would count
            // as acceptance here.
            return AssistSettings::Parse(text, v, error) ? std::string() : error;
        });

    CLI::App* validate = app.add_subcommand("validate", "Load every scene, prefab and settings asset and report every error");
    validate->add_option("paths", o.validatePaths, "Files or folders (default: all assets)");
    // Lets options of the main command follow the subcommand, as in "stride validate --assets
    // dir"; without it they would be unknown arguments there.
    validate->fallthrough();

    CLI::App* save = app.add_subcommand("save", "Inspect the save slots");
    // Exactly one nested command has to follow, so "stride save" alone is a usage error and just
    // one of saveList and saveShow is true after parsing.
    save->require_subcommand(1);
    save->fallthrough();
    CLI::App* saveList = save->add_subcommand("list", "Print the four slots");
    // Fallthrough climbs one level at a time: "stride save list --data-dir x" needs it here and on
    // save to reach the main command's option.
    saveList->fallthrough();
    CLI::App* saveShow = save->add_subcommand("show", "Print one slot");
    saveShow->add_option("slot", o.saveSlot, "Slot number (0-3)")->required()->check(CLI::Range(0, 3));
    saveShow->add_flag("--json", o.saveJson, "Print the slot as its JSON text form");
    saveShow->fallthrough();

    CLI::App* events = app.add_subcommand("events", "Print the analytics events the game reported, one a line");
    events->add_flag("--follow", o.eventsFollow, "Keep printing new events until interrupted");
    events->fallthrough();
    CLI::App* scene = app.add_subcommand("scene", "Authoring tools that rewrite a scene or prefab file");
    scene->require_subcommand(1);
    scene->fallthrough();
    CLI::App* sceneVary = scene->add_subcommand("vary", "Apply each modular kit's selected variant (KitPrefabVariator)");
    sceneVary->add_option("file", o.sceneFile, "Scene or prefab file")->required();
    // --seed belongs to the main command and arrives through fallthrough, so it can stand after
    // the file name here.
    sceneVary->add_flag("--random", o.sceneRandom, "Draw each kit's type, colour and style first (repeatable with --seed)");
    sceneVary->add_flag("--dry-run", o.sceneDryRun, "Print the changes without writing the file");
    sceneVary->fallthrough();
    CLI::App* scenePrune = scene->add_subcommand("prune", "Delete the inactive descendants of each DeleteChild object");
    // Shares o.sceneFile and o.sceneDryRun with vary, which works because only one of the two can
    // be parsed in a run.
    scenePrune->add_option("file", o.sceneFile, "Scene or prefab file")->required();
    scenePrune->add_flag("--dry-run", o.sceneDryRun, "Print the changes without writing the file");
    scenePrune->fallthrough();

    CLI::App* levels = app.add_subcommand("levels", "Tools for the levels of the gameplay scene");
    levels->require_subcommand(1);
    levels->fallthrough();
    CLI::App* levelPictures = levels->add_subcommand(
        "pictures", "Draw each level of every mode offscreen into the pictures its level card shows (textures/levels/)");
    levelPictures->add_option("--out", o.picturesOut, "Folder for the pictures (default: textures/levels/ of the asset folder)");
    // Named apart from the window's --width, which fallthrough still accepts here: "levels
    // pictures --width 800" sets o.width and leaves the picture size alone.
    levelPictures->add_option("--picture-width", o.picturesWidth, "Width of each picture in pixels (default 520)")->check(CLI::Range(64, 4096));
    levelPictures->add_option("--picture-height", o.picturesHeight, "Height of each picture in pixels (default 220)")->check(CLI::Range(64, 4096));
    levelPictures->fallthrough();
    CLI::App* ghost = app.add_subcommand("ghost", "Inspect ghost files");
    ghost->require_subcommand(1);
    ghost->fallthrough();
    CLI::App* ghostShow = ghost->add_subcommand("show", "Print a ghost's level, mode, time, frames and size");
    ghostShow->add_option("file", o.ghostFile, "Ghost file")->required();
    ghostShow->fallthrough();

    CLI::App* fonts = app.add_subcommand("fonts", "Tools for the UI fonts");
    fonts->require_subcommand(1);
    fonts->fallthrough();
    CLI::App* fontsBake = fonts->add_subcommand(
        "bake", "Bake every glyph of the UI fonts into the caches shipped with the game (fonts/ of the asset folder)");
    fontsBake->add_option("--out", o.fontsOut, "Folder for the caches (default: fonts/ of the asset folder)");
    fontsBake->fallthrough();

    try {
        // The validators run in here and a refusal arrives as a ParseError. Help and version
        // requests are thrown too, as classes derived from ParseError, so their handlers must stay
        // ahead of the general one.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints. Its return value, CLI11's own number for the kind of
        // error, is dropped so that bad usage gives 2.
        app.exit(e);
        return 2;
    }
    if (validate->parsed()) {
        // Must be set before the call: StartEngine reads it to keep the log file closed and to
        // carry on when ExecutionOrder.json has errors, so that validate can report them.
        o.validate = true;
        return RunValidate(o);
    }
    if (save->parsed()) {
        // Either flag puts StartEngine in the same tool mode as validate. The flags set for the
        // other subcommands below are not part of that test.
        o.saveList = saveList->parsed();
        o.saveShow = saveShow->parsed();
        return RunSaveTool(o);
    }
    if (events->parsed()) {
        o.events = true;
        return RunEvents(o);
    }
    if (scene->parsed()) {
        o.sceneVary = sceneVary->parsed();
        o.scenePrune = scenePrune->parsed();
        return RunSceneTool(o);
    }
    if (levels->parsed()) {
        o.levelPictures = levelPictures->parsed();
        return RunLevelPictures(o);
    }
    if (ghost->parsed()) {
        o.ghostShow = ghostShow->parsed();
        return RunGhostTool(o);
    }
    if (fonts->parsed()) {
        o.fontsBake = fontsBake->parsed();
        return RunFontTool(o);
    }
    // The check on --level refuses negative numbers, so one here can only be the unset default:
    // "--mode STARTER" alone becomes level 0, while "--mode STARTER --level 3" stays at 3.
    if (!o.mode.empty() && o.level < 0) o.level = 0;
    return RunGame(o);
}
