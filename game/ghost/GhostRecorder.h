#pragma once
// Records the level's player as a ghost while the level's clock runs: after every frame's updates, its
// world pose, its model's pose under it, its state and its animator's parameters, and the run clock at
// each checkpoint it passes. When the level is finished, OnLevelFinished offers the run to the level's
// ghosts (GhostLibrary), which keep it if it is the best.
//
// It runs after everything that poses the character in the late update (the animator bridge, the lean),
// so a frame holds what that frame showed. Recording reserves its frames once, up to the longest run a
// ghost holds; a longer run is not kept.

#include "game/ghost/GhostClock.h"
#include "game/ghost/GhostRecording.h"
#include "game/objects/Checkpoint.h"
#include "game/player/Player.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ProceduralPose.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <optional>
#include <utility>
#include <vector>

class GhostRecorder : public engine::Component {
public:
    static constexpr int k_executionOrder = engine::ProceduralPose::k_executionOrder + 100;

    static void Describe(engine::Schema<GhostRecorder>& s);

    // The seam of the level's finish, called once the run's clock has stopped: the run that just ended
    // is offered to the level's ghosts, and the race against a ghost gets its finish.
    static void OnLevelFinished();

    // The recorder of the running level (the one that started last), or null.
    static GhostRecorder* active() { return s_active.get(); }

    // Starts a new recording of `player` (the first frame with the run clock running does it).
    void Begin(KESTRELBAY::StrideKit::Player& player);
    // One frame at `time` microseconds of the run clock; frames that do not move the clock on are dropped.
    void Capture(int64_t time);
    // Ends the recording and returns it stamped as a run of `mode` level `level` that took `time`
    // seconds; none when nothing was recorded, or the run was longer than a ghost holds.
    std::optional<GhostRecording> Finish(Modes mode, int level, float time);

    // The level's checkpoints in the order splits number them (the scene's order); the same in every run
    // of a level.
    static void FindCheckpoints(std::vector<KESTRELBAY::StrideKit::Checkpoint*>& out);

    bool recording() const { return m_recording; }
    const GhostRecording& run() const { return m_run; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void OnCheckpoint(int index);
    void OnAssistsChanged();
    void StopListening();

    static inline engine::Ref<GhostRecorder> s_active;

    GhostClock m_clock;
    GhostRecording m_run;
    engine::Ref<KESTRELBAY::StrideKit::Player> m_player;
    engine::Ref<engine::Animator> m_animator;
    std::vector<int32_t> m_values;       // one frame's parameters, made once
    std::vector<int> m_triggerBase;      // trigger counts when the recording began
    std::vector<std::pair<engine::Ref<KESTRELBAY::StrideKit::Checkpoint>, engine::ListenerId>> m_checkpoints;
    engine::ListenerId m_assistListener = 0;
    bool m_recording = false;
    bool m_tooLong = false;
    bool m_lostTrack = false;
};
