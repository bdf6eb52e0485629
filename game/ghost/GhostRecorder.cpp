/*
 * Turns a run into a GhostRecording, at most one frame per LateUpdate while the run clock is
 * timing. Begin fixes the state names, the parameter list and the listeners; Capture then appends
 * frames laid out by that list, while checkpoint and assist events write into the same m_run.
 * Finish moves the recording out, and OnLevelFinished hands it to GhostLibrary. m_recording ties
 * these together: Capture clears it when a run cannot be kept, and Finish then returns nothing.
 */
#include "game/ghost/GhostRecorder.h"

#include "engine/assets/Schema.h"

#include "game/assist/AssistSettings.h"
#include "game/flow/Game.h"
#include "game/flow/Level.h"
#include "game/flow/LevelScore.h"
#include "game/ghost/GhostLibrary.h"
#include "game/ghost/GhostRace.h"
#include "game/player/PlayerStateManager.h"
#include "game/presentation/PlayerAnimator.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

using KESTRELBAY::StrideKit::Checkpoint;
using KESTRELBAY::StrideKit::Game;
using KESTRELBAY::StrideKit::Level;
using KESTRELBAY::StrideKit::LevelScore;
using KESTRELBAY::StrideKit::Player;
using KESTRELBAY::StrideKit::PlayerAnimator;

namespace {

// Null when there is no player yet; LateUpdate then tries again on a later frame.
Player* FindLevelPlayer() {
    if (Level* level = Level::instance())
        if (Player* p = level->player()) return p;
    engine::Runtime* rt = engine::Runtime::TryCurrent();
    return rt ? rt->FindFirstObjectOfType<Player>() : nullptr;
}

// Needed besides the range check in Capture: a NaN compares false with every limit and would pass
// it.
bool Finite(engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void GhostRecorder::Describe(engine::Schema<GhostRecorder>& s) { (void)s; }

// GhostRace calls this as well, so the order found here is what pairs a run's checkpoints with a
// ghost's splits. Without a runtime the list is left empty.
void GhostRecorder::FindCheckpoints(std::vector<Checkpoint*>& out) {
    out.clear();
    if (engine::Runtime* rt = engine::Runtime::TryCurrent()) rt->FindObjectsOfType<Checkpoint>(out);
}

void GhostRecorder::Start() {
    s_active.Reset(this);
    // Room for the most parameters a ghost has, so filling these in Begin does not allocate.
    m_values.reserve(GhostRecording::k_maxParameters);
    m_triggerBase.reserve(GhostRecording::k_maxParameters);
}

// With m_recording cleared, OnLevelFinished passes over this recorder and an unfinished run is not
// offered.
void GhostRecorder::OnDisable() {
    StopListening();
    m_recording = false;
}

// Can be called at any time and more than once: Begin, Finish and OnDisable all do. An
// m_assistListener of 0 means none is registered.
void GhostRecorder::StopListening() {
    for (auto& [checkpoint, id] : m_checkpoints)
        if (Checkpoint* c = checkpoint.get()) c->OnActivate.RemoveListener(id);
    m_checkpoints.clear();
    if (m_assistListener) AssistSettings::OnChanged.RemoveListener(m_assistListener);
    m_assistListener = 0;
}

void GhostRecorder::LateUpdate() {
    if (!m_clock.Advance() || !m_clock.timing()) return;
    // m_player stays set after Finish, which keeps a second recording from starting in the same
    // level. The two flags do the same for a run that was given up, even if the player is gone by
    // then.
    if (!m_recording && !m_player && !m_tooLong && !m_lostTrack)
        if (Player* p = FindLevelPlayer()) Begin(*p);
    // Tested afresh after Begin, so the frame that starts the recording is also its first captured
    // frame.
    if (m_recording) Capture(m_clock.now());
}

void GhostRecorder::Begin(Player& player) {
    // Begin may follow an earlier recording; its listeners would otherwise stay and report each
    // checkpoint twice.
    StopListening();
    m_player.Reset(&player);
    m_recording = true;
    m_tooLong = m_lostTrack = false;
    m_run = GhostRecording{};
    const AssistSettings::Values assists = AssistSettings::current();
    m_run.assists = assists.flags();
    m_run.gameSpeed = assists.gameSpeed;

    // A frame stores its state as an index into this list, so the names must keep the order of the
    // state manager's own list.
    if (const auto* states = player.states())
        for (const auto& state : states->list()) {
            if (m_run.stateNames.size() >= GhostRecording::k_maxStates) break;
            std::string name(state->type().name());
            if (name.size() > GhostRecording::k_maxNameLength) name.resize(GhostRecording::k_maxNameLength);
            m_run.stateNames.push_back(std::move(name));
        }

    const PlayerAnimator* bridge = player.GetComponent<PlayerAnimator>();
    // The animator named by the PlayerAnimator comes first; one on the player's own object is the
    // fallback, and null leaves the parameter list empty.
    m_animator.Reset(bridge && bridge->animator ? bridge->animator.get() : player.GetComponent<engine::Animator>());
    m_triggerBase.clear();
    if (const engine::Animator* animator = m_animator.get())
        for (const auto& p : animator->parameters()) {
            if (m_run.parameters.size() >= GhostRecording::k_maxParameters) break;
            m_run.parameters.push_back({p.hash, p.type});
            // Pushed together with the parameter, so both lists share an index. Capture subtracts
            // this count to leave out triggers fired before the recording.
            m_triggerBase.push_back(p.triggerCount);
        }
    // Must come after the parameter list is complete, like the Reserve below: both are sized by
    // it.
    m_values.assign(m_run.parameters.size(), 0);
    // Once, for the longest run a ghost holds: frames never allocate.
    m_run.Reserve(GhostRecording::k_maxFrames);

    std::vector<Checkpoint*> checkpoints;
    FindCheckpoints(checkpoints);
    for (size_t i = 0; i < checkpoints.size() && i < GhostRecording::k_maxSplits; ++i) {
        const int index = static_cast<int>(i);
        m_checkpoints.emplace_back(checkpoints[i], checkpoints[i]->OnActivate.AddListener(*this, [this, index] { OnCheckpoint(index); }));
    }
    // Each checkpoint adds at most one split, so this is enough for the whole run.
    m_run.splits.reserve(m_checkpoints.size());
    m_assistListener = AssistSettings::OnChanged.AddListener(*this, [this] { OnAssistsChanged(); });
}

void GhostRecorder::OnAssistsChanged() {
    // Any assist in force at any moment marks the whole run.
    const AssistSettings::Values v = AssistSettings::current();
    // Flags are only added and the speed only lowered: going from 1.0 to 0.7 and back leaves 0.7,
    // and switching an assist off does not clear its flag.
    m_run.assists |= v.flags();
    m_run.gameSpeed = std::min(m_run.gameSpeed, v.gameSpeed);
}

// Only the first passage counts; activating the same checkpoint again leaves its split alone.
void GhostRecorder::OnCheckpoint(int index) {
    if (!m_recording) return;
    for (const auto& s : m_run.splits)
        if (s.checkpoint == index) return;
    m_run.splits.push_back({index, m_clock.now()});
}

void GhostRecorder::Capture(int64_t time) {
    Player* player = m_player.get();
    if (!m_recording || !player) return;
    const size_t n = m_run.frameCount();
    // Keeps frame times strictly rising, which the binary search in GhostRecording::FrameAt relies
    // on. The test of n comes first because n - 1 would wrap at zero.
    if (n > 0 && time <= m_run.frameTime(n - 1)) return;
    if (n >= GhostRecording::k_maxFrames) {
        engine::Log::Warning("Ghost: the run is longer than a ghost holds; it will not be kept");
        m_recording = false;
        m_tooLong = true;
        return;
    }
    const engine::Transform& t = player->transform();
    GhostPose pose;
    pose.position = t.position();
    pose.rotation = t.rotation();
    if (!Finite(pose.position) || std::abs(pose.position.x) > GhostRecording::k_maxCoordinate ||
        std::abs(pose.position.y) > GhostRecording::k_maxCoordinate || std::abs(pose.position.z) > GhostRecording::k_maxCoordinate) {
        engine::Log::Warning("Ghost: the player left every level's bounds; this run will not be kept");
        m_recording = false;
        m_lostTrack = true;
        return;
    }
    // The model's pose relative to the character, also while a ledge climb holds it elsewhere.
    if (const engine::Transform* skin = player->skin.get()) {
        // With an unrotated, unscaled character at (10, 0, 0) and its model at (10, 1, 0), this
        // stores (0, 1, 0).
        pose.skinPosition = t.InverseTransformPoint(skin->position());
        pose.skinRotation = engine::Quaternion::Inverse(t.rotation()) * skin->rotation();
    }
    pose.state = player->states() ? player->states()->index() : -1;
    // States beyond the stored names become -1, the same as no state, so the index never points
    // past the list.
    if (pose.state >= static_cast<int>(m_run.stateNames.size())) pose.state = -1;

    const engine::Animator* animator = m_animator.get();
    // Parameters are matched by hash, not position, so the values keep the order fixed in Begin.
    // One that is not found, or a missing animator, stores 0.
    for (size_t i = 0; i < m_run.parameters.size(); ++i) {
        const GhostRecording::Parameter& want = m_run.parameters[i];
        int32_t v = 0;
        if (animator)
            for (const auto& p : animator->parameters()) {
                if (p.hash != want.hash) continue;
                switch (want.type) {
                    case engine::AnimatorParameterType::Float: v = GhostRecording::StoredFloat(p.f); break;
                    case engine::AnimatorParameterType::Int: v = p.i; break;
                    case engine::AnimatorParameterType::Bool: v = p.b ? 1 : 0; break;
                    // Stores how often the trigger has fired since Begin: a base of 3 and a count
                    // of 5 give 2. A count below the base gives 0.
                    case engine::AnimatorParameterType::Trigger: v = std::max(0, p.triggerCount - m_triggerBase[i]); break;
                }
                break;
            }
        m_values[i] = v;
    }
    m_run.AddFrame(time, pose, m_values.data());
}

std::optional<GhostRecording> GhostRecorder::Finish(Modes mode, int level, float time) {
    // Read before the flag is cleared. It also ensures at least one frame, so frameCount() - 1
    // below cannot wrap.
    const bool kept = m_recording && m_run.frameCount() > 0;
    m_recording = false;
    StopListening();
    if (!kept) return std::nullopt;
    GhostRecording out = std::move(m_run);
    // Leaves run() an empty recording instead of a moved-from one.
    m_run = GhostRecording{};
    out.mode = mode;
    out.level = level;
    out.time = time;
    // A split after the last frame cannot be raced against.
    const int64_t last = out.frameTime(out.frameCount() - 1);
    std::erase_if(out.splits, [last](const GhostRecording::Split& s) { return s.time > last; });
    return out;
}

void GhostRecorder::OnLevelFinished() {
    const LevelScore* score = LevelScore::instance();
    const float time = score ? score->time() : 0.f;
    // Comes before the checks below, so the race gets its finish even when nothing was recorded.
    if (GhostRace* race = GhostRace::instance()) race->OnFinished(time);
    GhostRecorder* recorder = active();
    const Game* game = Game::instance();
    if (!recorder || !recorder->recording() || !game || !score) return;
    std::optional<GhostRecording> run = recorder->Finish(game->CurrentMode, game->CurrentLevelNumber, time);
    if (!run) return;
    // Finish has already ended the recording here, so a level number outside the range drops the
    // run.
    if (run->level < 0 || run->level > GhostRecording::k_maxLevel) return;
    std::string message;
    if (GhostLibrary::Offer(*run, message) == GhostLibrary::Outcome::Failed) engine::Log::Error("Ghost: " + message);
    else engine::Log::Info("Ghost: " + message);
}
