#pragma once
// Plays a ghost: puts its model where the recorded character was, frame by frame, with the recorded
// model pose, and feeds the recorded parameters to the model's animator so it moves as the run did.
//
// Racing, the ghost follows the run clock (GhostClock): it is where the recorded run was at the same
// time of its run, whatever the frame rate, and stands still while the level is paused. Watching, it
// runs on its own clock, which can be paused, stepped frame by frame and played at 0.25 to 2 times the
// speed. Between two recorded frames the position and rotation are blended.

#include "game/ghost/GhostClock.h"
#include "game/ghost/GhostRecording.h"

#include "engine/anim/Animator.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class GhostPlayer : public engine::Component {
public:
    enum class Clock { Race, Watch };

    static constexpr float k_minSpeed = 0.25f;
    static constexpr float k_maxSpeed = 2.f;

    static void Describe(engine::Schema<GhostPlayer>& s);

    // Plays `recording` from its start; `skin` is the model under the ghost's root (may be null).
    void Load(std::shared_ptr<const GhostRecording> recording, engine::Transform* skin);
    void SetClock(Clock clock);
    Clock clock() const { return m_clockKind; }

    // Watching: play, pause, a step of whole frames (backwards when negative; it pauses), and the speed
    // (clamped to 0.25..2).
    void Play();
    void Pause();
    void StepFrame(int frames);
    void SetSpeed(float speed);
    bool paused() const { return m_paused; }
    float speed() const { return m_speed; }

    const GhostRecording* recording() const { return m_recording.get(); }
    // The recorded frame shown (the one at or before the ghost's time) and the ghost's time.
    size_t frame() const { return m_frame; }
    int64_t time() const { return m_time; }
    bool finished() const;

protected:
    void LateUpdate() override;

private:
    void Show(int64_t time);
    void FeedAnimator(size_t frame);

    std::shared_ptr<const GhostRecording> m_recording;
    engine::Ref<engine::Transform> m_skin;
    engine::Ref<engine::Animator> m_animator;
    GhostClock m_runClock;
    Clock m_clockKind = Clock::Race;
    double m_watchSeconds = 0;
    int64_t m_time = 0;
    size_t m_frame = 0;
    size_t m_fedFrame = SIZE_MAX;  // the frame whose parameters the animator holds
    bool m_paused = false;
    float m_speed = 1.f;
};
