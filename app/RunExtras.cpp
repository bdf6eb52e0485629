/*
 * Prepares a run, follows its frames and winds it down, with one process-wide Extras record
 * carrying state between the calls. BeginRunExtras picks the level, assists and ghost, then hands
 * a replay or recorder to the input system and opens the trace; AfterFrameExtras counts frames and
 * writes trace rows; EndRunExtras detaches the recorder and saves. BeginRunExtras has to come
 * first, since it resets the flags and paths the others read. The player is looked up again on
 * each use because it may appear well after the start.
 */
#include "app/RunExtras.h"

#include "game/assist/AssistSettings.h"
#include "game/entity/EntityState.h"
#include "game/flow/Game.h"
#include "game/flow/GameData.h"
#include "game/flow/GameSaver.h"
#include "game/flow/LevelScore.h"
#include "game/flow/Modes.h"
#include "game/ghost/GhostFile.h"
#include "game/ghost/GhostRace.h"
#include "game/player/Player.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Replay.h"
#include "engine/input/TraceWriter.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiInput.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

using KESTRELBAY::StrideKit::Game;
using KESTRELBAY::StrideKit::GameData;
using KESTRELBAY::StrideKit::GameSaver;
using KESTRELBAY::StrideKit::LevelScore;
using KESTRELBAY::StrideKit::Player;

constexpr const char* k_playerActions = "input/PlayerInput.json";
constexpr const char* k_uiActions = "input/UIInput.json";

// The recorder is owned here while the input system and the click listener hold plain pointers to
// it, so it has to outlive both registrations.
struct Extras {
    bool replaying = false;
    std::string recordPath;
    std::string tracePath;
    std::unique_ptr<engine::InputRecorder> recorder;
    engine::TraceWriter trace;
    uint64_t frames = 0;
    engine::Ref<Player> player;
};

// Built on the first call and kept for the whole process, so BeginRunExtras has to clear what an
// earlier run left.
Extras& State() {
    static Extras extras;
    return extras;
}

// The player announces itself when it starts; before that (and in scenes without one) look it up.
Player* FindPlayer(engine::Runtime& runtime) {
    Extras& x = State();
    // An announced player replaces the remembered one on each call, so a change of player is
    // followed; the search through the scene runs only while no player is held.
    if (Player* announced = Player::active()) x.player.Reset(announced);
    if (!x.player) x.player.Reset(runtime.FindFirstObjectOfType<Player>());
    return x.player.get();
}

// Null without a player or before it has inputs; BeginRunExtras then loads the action file
// instead.
engine::InputActionAsset* PlayerActions(engine::Runtime& runtime) {
    Player* player = FindPlayer(runtime);
    return player && player->inputs() ? player->inputs()->actions.get() : nullptr;
}

std::string_view StateName(const Player& player) {
    const auto* current = player.states() ? player.states()->current() : nullptr;
    return current ? current->type().name() : std::string_view();
}

// --mode/--level: what the mode and level screens would have set before the gameplay scene starts.
// Runs after the scene is loaded and before its first frame, when the level manager reads the choice.
bool StartChosenLevel(const Options& options) {
    if (options.mode.empty()) return true;
    const std::optional<Modes> mode = ModeFromText(options.mode);
    if (!mode) {
        std::cerr << "stride: unknown mode \"" << options.mode
                  << "\" (TUTORIAL, STARTER, ADVANCE or INFINITE_RUNNER)\n";
        return false;
    }
    Game* game = Game::instance();
    if (!game) {
        std::cerr << "stride: the scene has no Game to start mode " << options.mode << " in\n";
        return false;
    }
    // Set before the level list is asked for, because the count checked and printed below is meant
    // to be this mode's.
    game->CurrentMode = *mode;
    const int levels = static_cast<int>(game->Currentlevels().size());
    // Levels count from 0: with 10 of them, 0 to 9 pass and 10 is refused. The default of -1 is
    // refused as well, so a mode needs an explicit level.
    if (options.level < 0 || options.level >= levels) {
        std::cerr << "stride: mode " << options.mode << " has " << levels << " levels; there is no level "
                  << options.level << "\n";
        return false;
    }
    // Like the mode screen: the mode's slot exists before the mode is played, and is loaded.
    if (GameSaver* saver = GameSaver::instance()) {
        std::optional<GameData> data = saver->Load(*mode);
        // Without a slot one is created and saved at once; a locked slot only draws a warning and
        // is played all the same.
        if (!data) {
            data = GameData::Create(ModeText(*mode), false);
            saver->Save(*data, *mode);
        } else if (data->isThisModeLocked) {
            engine::Log::Warning("Mode " + options.mode + " is locked on the mode screen; playing it from the command line");
        }
        game->LoadState(*mode, *data);
    } else {
        engine::Log::Warning("No GameSaver in the scene: mode " + options.mode + " plays without its save slot");
    }
    game->CurrentLevelNumber = options.level;
    engine::Log::Info("Starting " + options.mode + " level " + std::to_string(options.level));
    return true;
}

// --assist for this run, --ghost and --watch-ghost: what the settings screen and the level screen would
// have chosen. A scene with a player but no race of its own gets one, so a ghost plays in any course;
// the levels' own race takes the ghost when the game gets there.
bool StartGhostAndAssists(const Options& options, engine::Runtime& runtime) {
    if (!options.assist.empty()) {
        AssistSettings::Values values;
        std::string error;
        // Parsed into a local first, so a malformed string stops the run before any override takes
        // effect.
        if (!AssistSettings::Parse(options.assist, values, error)) {
            std::cerr << "stride: --assist: " << error << "\n";
            return false;
        }
        AssistSettings::Override(values);
        engine::Log::Info("Assists for this run: " + values.Describe());
    }
    if (!options.ghost.empty()) {
        std::string error;
        std::optional<GhostRecording> ghost = GhostFile::Read(options.ghost, error);
        if (!ghost) {
            std::cerr << "stride: cannot play ghost " << options.ghost << ": " << error << "\n";
            return false;
        }
        GhostRace::SetGhost(std::make_shared<const GhostRecording>(std::move(*ghost)));
    }
    if (options.watchGhost) GhostRace::SetNextKind(GhostRace::Kind::Watch);
    // A race is added only if one is wanted, none exists and a player is present. In a scene
    // without a player, the ghost set above simply waits.
    if ((!options.ghost.empty() || options.watchGhost) && !GhostRace::instance() && FindPlayer(runtime))
        runtime.CreateObject("Ghost Race").AddComponent<GhostRace>();
    return true;
}

}  // namespace

// Level, assists and ghost are settled before any input is hooked up, so a bad mode or ghost file
// returns false with no replay, recorder or trace started.
bool BeginRunExtras(const Options& options, engine::Runtime& runtime) {
    Extras& x = State();
    x.replaying = false;
    x.frames = 0;
    x.player.Reset();
    x.recordPath = options.record;
    x.tracePath = options.trace;
    if (!StartChosenLevel(options) || !StartGhostAndAssists(options, runtime)) return false;
    engine::InputActionAsset* actions = PlayerActions(runtime);
    // The UI's actions, and the player's before any player exists (a run from the splash).
    std::vector<engine::AssetError> assetErrors;
    engine::InputActionAsset* uiActions = runtime.assets().Load<engine::InputActionAsset>(k_uiActions, assetErrors);
    engine::InputActionAsset* playerActions =
        actions ? actions : runtime.assets().Load<engine::InputActionAsset>(k_playerActions, assetErrors);
    for (const auto& e : assetErrors) engine::Log::Error(e.ToString());

    if (!options.replay.empty()) {
        std::vector<engine::AssetError> errors;
        std::unique_ptr<engine::Replay> replay = engine::Replay::Load(options.replay, errors);
        if (replay) replay->Check(std::vector<const engine::InputActionAsset*>{playerActions, uiActions}, errors);
        // A replay that loaded but left an error, from Load or from Check, is refused like one
        // that did not load.
        if (!replay || !errors.empty()) {
            for (const auto& e : errors) std::cerr << "stride: " << e.ToString() << "\n";
            std::cerr << "stride: cannot play replay " << options.replay << "\n";
            return false;
        }
        if (!actions)
            engine::Log::Info("Replay " + options.replay + ": the scene has no player yet; its actions reach the player once it is there");
        // The tolerance forgives rounding in the file: 0.016667 against 1/60 differs by about 3e-7
        // and passes, while 0.0167 differs by about 3e-5 and draws the warning.
        if (std::abs(replay->fixedDt() - options.fixedDt) > 1e-6)
            engine::Log::Warning("Replay " + options.replay + " was recorded at a frame time of " +
                                 std::to_string(replay->fixedDt()) + " s and plays at " +
                                 std::to_string(options.fixedDt) + " s: the run will differ from the recording");
        // Ownership moves to the input system, which is why RunExtrasFinished asks it for the
        // replay instead of using a pointer kept here.
        engine::InputSystem::Get().StartReplay(std::move(replay));
        x.replaying = true;
    }

    if (!options.record.empty()) {
        x.recorder = std::make_unique<engine::InputRecorder>(options.fixedDt);
        if (playerActions) x.recorder->Track(*playerActions);
        if (uiActions) x.recorder->Track(*uiActions);
        engine::InputRecorder* recorder = x.recorder.get();
        engine::UiInput::SetClickListener([recorder](engine::Vector2 p) {
            const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
            // Stored as fractions of the screen with y flipped, so a recorded click does not
            // depend on the window size. On 1280 x 720 a click at (320, 180) becomes (0.25, 0.75).
            recorder->RecordClick({p.x / w, 1.f - p.y / h});
        });
        engine::InputSystem::Get().SetRecorder(x.recorder.get());
    }

    if (!options.trace.empty()) {
        std::string error;
        if (!x.trace.Open(options.trace, &error)) {
            std::cerr << "stride: cannot write trace " << options.trace << ": " << error << "\n";
            return false;
        }
    }
    return true;
}

void AfterFrameExtras(engine::Runtime& runtime) {
    Extras& x = State();
    // Counted before the early returns, so rows carry the run's own frame number, starting at 1;
    // if the player first appears in frame 40, the first row says 40.
    ++x.frames;
    if (!x.trace.isOpen()) return;
    Player* player = FindPlayer(runtime);
    if (!player) return;
    x.trace.Write(x.frames, engine::Time::timeAsDouble(), player->transform().position(), player->velocity,
                  StateName(*player), player->isGrounded());
}

// Also true when the input system or its replay has gone, so a loop does not wait on a replay that
// no longer exists. A frame limit is not looked at here.
bool RunExtrasFinished() {
    if (!State().replaying) return false;
    const engine::InputSystem* input = engine::InputSystem::TryGet();
    const engine::Replay* replay = input ? input->replay() : nullptr;
    return !replay || replay->finished();
}

// A failed save does not return early, because the trace still has to be closed; either failure
// makes the result false.
bool EndRunExtras() {
    Extras& x = State();
    bool ok = true;
    if (x.recorder) {
        // Both registrations are dropped before the recorder is destroyed below, since they hold
        // its raw pointer.
        engine::UiInput::SetClickListener(nullptr);
        if (engine::InputSystem* input = engine::InputSystem::TryGet()) input->SetRecorder(nullptr);
        std::string error;
        if (!x.recorder->Save(x.recordPath, &error)) {
            std::cerr << "stride: cannot write recording " << x.recordPath << ": " << error << "\n";
            ok = false;
        }
        x.recorder.reset();
    }
    if (x.trace.isOpen()) {
        std::string error;
        if (!x.trace.Close(&error)) {
            std::cerr << "stride: cannot write trace " << x.tracePath << ": " << error << "\n";
            ok = false;
        }
    }
    return ok;
}

void AddReportFields(nlohmann::ordered_json& report, engine::Runtime& runtime) {
    // Absent objects give null values instead of leaving keys out, so a reader of the report finds
    // the same top-level keys in each case.
    if (Game* game = Game::instance()) {
        report["mode"] = ModeText(game->CurrentMode);
        report["level"] = game->CurrentLevelNumber;
        report["retries"] = game->retries();
    } else {
        report["mode"] = nullptr;
        report["level"] = nullptr;
        report["retries"] = nullptr;
    }
    if (LevelScore* score = LevelScore::instance()) {
        report["coins"] = score->coins();
        report["stars"] = score->stars();
        report["time"] = score->time();
    } else {
        report["coins"] = nullptr;
        report["stars"] = nullptr;
        report["time"] = nullptr;
    }
    Player* player = FindPlayer(runtime);
    if (!player) {
        report["player"] = nullptr;
        return;
    }
    const engine::Vector3 p = player->transform().position();
    nlohmann::ordered_json out;
    out["position"] = {p.x, p.y, p.z};
    out["state"] = std::string(StateName(*player));
    out["health"] = player->health() ? player->health()->current() : 0;
    out["alive"] = player->isAlive();
    report["player"] = std::move(out);
}
