/*
 * Sets up a ghost when a level starts, then either times the run against it or lets the player
 * watch it. Start settles the kind, the recording and the model in that order and falls back to
 * Off when one is lacking, so the other methods test m_kind, m_ghost or m_recording first. Racing
 * is driven by events: the checkpoint listeners and OnFinished both end in Report. Watching is
 * driven by LateUpdate, which refreshes the texts and carries the hidden player along with the
 * ghost. OnDisable undoes both.
 */
#include "game/ghost/GhostRace.h"

#include "engine/assets/Schema.h"

#include "game/flow/Game.h"
#include "game/flow/Level.h"
#include "game/flow/LevelScore.h"
#include "game/ghost/GhostLibrary.h"
#include "game/ghost/GhostModel.h"
#include "game/ghost/GhostRecorder.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using KESTRELBAY::StrideKit::Checkpoint;
using KESTRELBAY::StrideKit::Game;
using KESTRELBAY::StrideKit::Level;
using KESTRELBAY::StrideKit::LevelScore;
using KESTRELBAY::StrideKit::Player;

namespace {

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// The runtime search covers a scene without a Level and a Level whose player is null. The result
// can still be null, so callers test it.
Player* FindLevelPlayer() {
    if (Level* level = Level::instance())
        if (Player* p = level->player()) return p;
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    return rt ? rt->FindFirstObjectOfType<Player>() : nullptr;
}

}  // namespace

void GhostRace::Describe(engine::Schema<GhostRace>& s) {
    s.Field("model", &GhostRace::model);
    s.Event("OnSplit", &GhostRace::OnSplit);
    s.Field("watchControls", &GhostRace::watchControls);
    s.Field("watchFirst", &GhostRace::watchFirst);
    s.Field("watchPauseLabel", &GhostRace::watchPauseLabel);
    s.Field("watchStatus", &GhostRace::watchStatus);
    s.Field("watchTime", &GhostRace::watchTime);
    s.Operation("PlayGhost", &GhostRace::PlayGhost);
    s.Operation("PauseGhost", &GhostRace::PauseGhost);
    s.Operation("StepGhost", &GhostRace::StepGhost);
    s.Operation("SetGhostSpeed", &GhostRace::SetGhostSpeed);
    s.Operation("ToggleGhostPause", &GhostRace::ToggleGhostPause);
}

// Asks the ghost itself, not m_shownPaused: the shown copy is only brought up to date by
// UpdateWatchTexts, and a frame step pauses the ghost without passing through here.
void GhostRace::ToggleGhostPause() {
    GhostPlayer* g = m_ghost.get();
    if (!g) return;
    if (g->paused()) g->Play();
    else g->Pause();
}

// The controls are activated before the button is selected, so that a button under them is active
// by then. The texts are filled at once instead of waiting for the next LateUpdate.
void GhostRace::ShowWatchControls() {
    if (engine::SceneObject* controls = watchControls.get()) controls->SetActive(true);
    if (engine::EventSystem* events = engine::EventSystem::current())
        if (engine::Button* first = watchFirst.get()) events->SetSelected(first);
    UpdateWatchTexts();
}

// The remembered values start at a speed and a time of -1, which a ghost never has at its lowest
// speed of 0.25, so the first call writes the label and the status whatever the pause state.
void GhostRace::UpdateWatchTexts() {
    const GhostPlayer* g = m_ghost.get();
    if (!g) return;
    char text[48];
    if (g->paused() != m_shownPaused || g->speed() != m_shownSpeed) {
        m_shownPaused = g->paused();
        m_shownSpeed = g->speed();
        if (engine::Text* t = watchPauseLabel.get()) t->text = m_shownPaused ? "PLAY" : "PAUSE";
        // Paused at half speed this gives "PAUSED 0.50x", and the label offers the opposite
        // action, "PLAY".
        std::snprintf(text, sizeof text, "%s%.2fx", m_shownPaused ? "PAUSED " : "", static_cast<double>(m_shownSpeed));
        if (engine::Text* t = watchStatus.get()) t->text = text;
    }
    // Short enough to stay in the string's own buffer: no allocation while the ghost plays.
    if (g->time() != m_shownTime && m_recording) {
        m_shownTime = g->time();
        // The ghost's time is in microseconds: 3,420,000 in a recording of 5.82 seconds shows as
        // "3.42 / 5.82".
        std::snprintf(text, sizeof text, "%.2f / %.2f", static_cast<double>(m_shownTime) * 1e-6, m_recording->duration());
        if (engine::Text* t = watchTime.get()) t->text = text;
    }
}

// This and the next three forwards do nothing without a ghost, because the buttons bound to them
// exist even when Start ended in Off.
void GhostRace::PlayGhost() {
    if (GhostPlayer* g = m_ghost.get()) g->Play();
}
void GhostRace::PauseGhost() {
    if (GhostPlayer* g = m_ghost.get()) g->Pause();
}
void GhostRace::StepGhost(int frames) {
    if (GhostPlayer* g = m_ghost.get()) g->StepFrame(frames);
}
void GhostRace::SetGhostSpeed(float speed) {
    if (GhostPlayer* g = m_ghost.get()) g->SetSpeed(speed);
}

void GhostRace::Start() {
    // Copied, so a SetNextKind during this level changes only a later one.
    m_kind = s_nextKind;
    if (m_kind == Kind::Off) return;
    const Game* game = Game::instance();
    // A ghost given through SetGhost wins over the stored best, and stays set for later levels.
    // Only without one is the library asked, which needs Game for the mode and level.
    m_recording = s_ghost;
    if (!m_recording && game)
        if (std::optional<GhostRecording> best = GhostLibrary::LoadBest(game->CurrentMode, game->CurrentLevelNumber))
            m_recording = std::make_shared<const GhostRecording>(std::move(*best));
    // An empty recording counts as none, since there is no frame to show. Having no best run is
    // ordinary when racing, so only watching logs it.
    if (!m_recording || m_recording->frameCount() == 0) {
        if (m_kind == Kind::Watch) engine::Log::Info("Ghost: no run of this level is kept to watch; it plays as usual");
        m_kind = Kind::Off;
        return;
    }
    if (game && (m_recording->mode != game->CurrentMode || m_recording->level != game->CurrentLevelNumber))
        engine::Log::Warning("Ghost: a run of " + ModeText(m_recording->mode) + " level " +
                             std::to_string(m_recording->level) + " plays in " + ModeText(game->CurrentMode) +
                             " level " + std::to_string(game->CurrentLevelNumber));

    const engine::Prefab* prefab = model.get();
    if (!prefab)
        if (engine::Runtime* rt = engine::Runtime::TryCurrent()) {
            std::vector<engine::AssetError> errors;
            prefab = rt->assets().Load<engine::Prefab>(k_defaultModel, errors);
            for (const auto& e : errors) engine::Log::Error(e.ToString());
        }
    // A prefab that could not be loaded becomes an empty Built, so a failed load and a failed
    // build share the one exit below.
    const GhostModel::Built built = prefab ? GhostModel::Build(*prefab) : GhostModel::Built{};
    if (!built.root) {
        engine::Log::Error("Ghost: no model to show the ghost with; the level plays without it");
        m_kind = Kind::Off;
        return;
    }
    GhostPlayer& ghost = built.root->AddComponent<GhostPlayer>();
    ghost.Load(m_recording, built.skin);
    m_ghost.Reset(&ghost);

    // Compares pointers, not contents. When s_ghost is null this is always "the best run of", as
    // m_recording is not null here.
    const std::string what = std::string(m_recording == s_ghost ? "the ghost of " : "the best run of ") +
                             ModeText(m_recording->mode) + " level " + std::to_string(m_recording->level) + " (" +
                             Seconds(m_recording->time) + (m_recording->assisted() ? ", assisted" : "") + ")";
    if (m_kind == Kind::Watch) {
        ghost.SetClock(GhostPlayer::Clock::Watch);
        if (Player* player = FindLevelPlayer()) StandAside(*player);
        // Watching is not a run: nothing is timed, recorded or finished.
        if (LevelScore* score = LevelScore::instance()) score->stopTime = true;
        engine::Log::Info("Ghost: watching " + what);
        ShowWatchControls();
        // Leaves before the listeners are added, so watching makes no splits.
        return;
    }
    std::vector<Checkpoint*> checkpoints;
    GhostRecorder::FindCheckpoints(checkpoints);
    // The position in this list is the checkpoint's identity. GhostRecorder numbers its splits
    // from the same FindCheckpoints and the same k_maxSplits; changing the order or the limit on
    // one side alone would compare different checkpoints.
    for (size_t i = 0; i < checkpoints.size() && i < GhostRecording::k_maxSplits; ++i) {
        const int index = static_cast<int>(i);
        m_checkpoints.emplace_back(checkpoints[i], checkpoints[i]->OnActivate.AddListener(*this, [this, index] { OnCheckpoint(index); }));
    }
    engine::Log::Info("Ghost: racing " + what);
}

// A checkpoint may be gone before this object, so each reference is tested before its listener is
// removed.
void GhostRace::OnDisable() {
    for (auto& [checkpoint, id] : m_checkpoints)
        if (Checkpoint* c = checkpoint.get()) c->OnActivate.RemoveListener(id);
    m_checkpoints.clear();
    ComeBack();
}

void GhostRace::LateUpdate() {
    // Advanced before the early return, because racing needs it too: OnCheckpoint reads this clock
    // for the run's time.
    m_clock.Advance();
    if (m_kind != Kind::Watch) return;
    UpdateWatchTexts();
    Player* player = m_aside.get();
    const GhostPlayer* ghost = m_ghost.get();
    // The camera follows the player: it goes where the ghost is.
    if (player && ghost) player->transform().SetPositionAndRotation(ghost->transform().position(), ghost->transform().rotation());
}

// Looks the split up by its checkpoint number, not its place in the list, since the recorded run
// may have passed checkpoints in another order or missed some. One the ghost never reached reports
// nothing.
void GhostRace::OnCheckpoint(int index) {
    if (m_kind != Kind::Race || !m_recording) return;
    for (const GhostRecording::Split& s : m_recording->splits)
        if (s.checkpoint == index) {
            Report({index, static_cast<float>(m_clock.seconds()), static_cast<float>(static_cast<double>(s.time) * 1e-6)});
            return;
        }
}

// Compares with the recording's stamped finish time, not with the time of its last frame.
void GhostRace::OnFinished(float time) {
    if (m_kind != Kind::Race || !m_recording) return;
    Report({-1, time, m_recording->time});
}

std::string GhostRace::FormatDelta(float seconds) {
    // Rounded first, so a difference that shows as 0.00 carries no sign of its own.
    const long hundredths = std::lround(static_cast<double>(seconds) * 100.0);
    char text[32];
    // The sign is printed apart from the digits because -5 / 100 is 0 and would lose it: -0.05
    // gives "-0.05", and -1.234 becomes -123 hundredths, then "-1.23".
    std::snprintf(text, sizeof text, "%c%ld.%02ld", hundredths < 0 ? '-' : '+', std::labs(hundredths) / 100, std::labs(hundredths) % 100);
    return text;
}

// The split is stored and counted before OnSplit is raised, so a listener that reads lastSplit()
// or splitCount() already finds this one.
void GhostRace::Report(const Split& split) {
    m_lastSplit = split;
    ++m_splitCount;
    const float d = split.delta();
    const std::string where = split.checkpoint < 0 ? "the finish" : "checkpoint " + std::to_string(split.checkpoint);
    // Half a hundredth is where two decimals would start to show a difference. A run at 10.20
    // against a ghost at 10.50 reads "0.30 s ahead of the ghost".
    const std::string how = std::abs(d) < 0.005f ? "level with the ghost"
                                                 : Seconds(std::abs(d)) + (d < 0 ? " ahead of the ghost" : " behind the ghost");
    engine::Log::Info("Ghost: " + where + " at " + Seconds(split.time) + ", " + how);
    OnSplit.Invoke(d);
}

// The player's object stays active, because the camera follows it and LateUpdate keeps moving it.
// Only its input, controller and renderers are switched off.
void GhostRace::StandAside(Player& player) {
    m_aside.Reset(&player);
    if (auto* inputs = player.inputs()) inputs->SetEnabled(false);
    if (auto* controller = player.controller()) controller->SetEnabled(false);
    std::vector<engine::MeshRenderer*> renderers;
    player.sceneObject().GetComponentsInChildren(renderers);
    for (engine::MeshRenderer* r : renderers)
        if (r->enabled()) {
            r->SetEnabled(false);
            // Only renderers that were on are remembered, so ComeBack does not reveal one that was
            // already hidden.
            m_hidden.emplace_back(r);
        }
}

// Does nothing unless StandAside ran, so OnDisable can call it for any kind; resetting m_aside
// makes a second call harmless too.
void GhostRace::ComeBack() {
    Player* player = m_aside.get();
    if (!player) return;
    if (auto* inputs = player->inputs()) inputs->SetEnabled(true);
    if (auto* controller = player->controller()) controller->SetEnabled(true);
    for (auto& r : m_hidden)
        if (engine::MeshRenderer* renderer = r.get()) renderer->SetEnabled(true);
    m_hidden.clear();
    m_aside.Reset();
}
