/*
 * Replays a recording by posing the ghost's transforms and feeding its animator in LateUpdate.
 * Time comes from one of two clocks: the run clock when racing, or a seconds counter that can be
 * paused, scaled and stepped when watching. Both end in Show, which blends the two recorded frames
 * around that time and passes the frame's parameters to the animator. Load must come first; until
 * a recording with frames is there, updates and steps do nothing.
 */
#include "game/ghost/GhostPlayer.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

void GhostPlayer::Describe(engine::Schema<GhostPlayer>& s) {
    // For the watch screen's buttons.
    s.Operation("Play", &GhostPlayer::Play);
    s.Operation("Pause", &GhostPlayer::Pause);
    s.Operation("StepFrame", &GhostPlayer::StepFrame);
    s.Operation("SetSpeed", &GhostPlayer::SetSpeed);
}

void GhostPlayer::Load(std::shared_ptr<const GhostRecording> recording, engine::Transform* skin) {
    m_recording = std::move(recording);
    m_skin.Reset(skin);
    m_animator.Reset(GetComponent<engine::Animator>());
    m_runClock.Reset();
    m_watchSeconds = 0;
    m_frame = 0;
    // SIZE_MAX marks that no frame has been fed yet, so Show(0) below sends frame 0's parameters
    // even if the previous recording also stopped on frame 0.
    m_fedFrame = SIZE_MAX;
    if (m_recording && m_recording->frameCount() > 0) Show(0);
}

void GhostPlayer::SetClock(Clock clock) {
    // Watching takes over from the moment now shown, so the ghost doesn't jump when the clock
    // changes.
    if (clock == Clock::Watch && m_clockKind != Clock::Watch) m_watchSeconds = static_cast<double>(m_time) * 1e-6;
    m_clockKind = clock;
}

void GhostPlayer::Play() { m_paused = false; }
void GhostPlayer::Pause() { m_paused = true; }

void GhostPlayer::SetSpeed(float speed) {
    // NaN would pass through clamp unchanged and spoil the watch time for good, so speeds that
    // aren't finite become 1.
    m_speed = std::isfinite(speed) ? std::clamp(speed, k_minSpeed, k_maxSpeed) : 1.f;
}

void GhostPlayer::StepFrame(int frames) {
    if (!m_recording || m_recording->frameCount() == 0) return;
    SetClock(Clock::Watch);
    m_paused = true;
    const long long last = static_cast<long long>(m_recording->frameCount()) - 1;
    const size_t from = m_frame;
    // Signed arithmetic keeps a step back from wrapping: frame 3 with -5 gives -2, clamped to 0.
    const size_t to = static_cast<size_t>(std::clamp(static_cast<long long>(m_frame) + frames, 0ll, last));
    m_watchSeconds = static_cast<double>(m_recording->frameTime(to)) * 1e-6;
    Show(m_recording->frameTime(to));
    // The model's animation moves on by the step too, though the clock stands.
    if (engine::Animator* animator = m_animator.get(); animator && to > from) {
        // While paused, LateUpdate leaves the animator's speed at 0, so it is set to 1 for this
        // one step and then put back. Steps backwards change the pose and parameters but don't
        // advance the animator.
        const float saved = animator->speed;
        animator->speed = 1.f;
        animator->Step(static_cast<float>(m_recording->frameTime(to) - m_recording->frameTime(from)) * 1e-6f);
        animator->speed = saved;
    }
}

bool GhostPlayer::finished() const {
    return !m_recording || m_recording->frameCount() == 0 ||
           m_time >= m_recording->frameTime(m_recording->frameCount() - 1);
}

void GhostPlayer::LateUpdate() {
    if (!m_recording || m_recording->frameCount() == 0) return;
    if (m_clockKind == Clock::Race) {
        m_runClock.Advance();
        Show(m_runClock.now());
    } else {
        if (!m_paused) m_watchSeconds += static_cast<double>(engine::Time::deltaTime()) * m_speed;
        Show(GhostClock::Microseconds(m_watchSeconds));
    }
    // The animator follows the same rate as the clock in use, so animation and movement slow down,
    // speed up or stop together.
    if (engine::Animator* animator = m_animator.get())
        animator->speed = m_clockKind == Clock::Race ? 1.f : (m_paused ? 0.f : m_speed);
}

// Callers make sure there is a recording with at least one frame.
void GhostPlayer::Show(int64_t time) {
    const GhostRecording& r = *m_recording;
    m_time = time;
    const size_t i = r.FrameAt(time);
    m_frame = i;
    GhostPose pose = r.pose(i);
    if (i + 1 < r.frameCount() && time > r.frameTime(i)) {
        const GhostPose next = r.pose(i + 1);
        // For frames at 1000000 and 1020000 microseconds, a time of 1005000 gives t = 0.25. The
        // subtraction is done on integers, so late times lose no precision.
        const float t = static_cast<float>(static_cast<double>(time - r.frameTime(i)) /
                                           static_cast<double>(r.frameTime(i + 1) - r.frameTime(i)));
        pose.position = engine::Vector3::Lerp(pose.position, next.position, t);
        pose.rotation = engine::Quaternion::Slerp(pose.rotation, next.rotation, t);
        pose.skinPosition = engine::Vector3::Lerp(pose.skinPosition, next.skinPosition, t);
        pose.skinRotation = engine::Quaternion::Slerp(pose.skinRotation, next.skinRotation, t);
    }
    engine::Transform& t = transform();
    t.SetPositionAndRotation(pose.position, pose.rotation);
    if (engine::Transform* skin = m_skin.get()) {
        // The model's pose is recorded relative to the root, so the root has to be placed before
        // TransformPoint is used.
        skin->SetPosition(t.TransformPoint(pose.skinPosition));
        skin->SetRotation(pose.rotation * pose.skinRotation);
    }
    FeedAnimator(i);
}

void GhostPlayer::FeedAnimator(size_t frame) {
    engine::Animator* animator = m_animator.get();
    if (!animator || frame == m_fedFrame) return;
    const GhostRecording& r = *m_recording;
    // A trigger's recorded value is compared with that of the last fed frame: going from 2 to 4
    // sets it once. The first feed and jumps backwards set none, since nothing was newly
    // triggered.
    const bool forward = m_fedFrame != SIZE_MAX && frame > m_fedFrame;
    for (size_t p = 0; p < r.parameters.size(); ++p) {
        const int hash = r.parameters[p].hash;
        const float v = r.value(frame, p);
        switch (r.parameters[p].type) {
            case engine::AnimatorParameterType::Float: animator->SetFloat(hash, v); break;
            case engine::AnimatorParameterType::Int: animator->SetInteger(hash, static_cast<int>(v)); break;
            case engine::AnimatorParameterType::Bool: animator->SetBool(hash, v != 0.f); break;
            case engine::AnimatorParameterType::Trigger:
                // Set once however many sets the skipped frames held: a trigger is a flag until consumed.
                if (forward && v > r.value(m_fedFrame, p)) animator->SetTrigger(hash);
                break;
        }
    }
    // Updated last, because the trigger test above still needs the previous frame.
    m_fedFrame = frame;
}
