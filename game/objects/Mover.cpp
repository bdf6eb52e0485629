/*
 * Both commands run the same linear slide of the local position and share m_routine, so a new
 * command stops the slide in progress before starting its own. The start position is taken once,
 * in Start, which has to run before either command.
 */
#include "game/objects/Mover.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void Mover::Describe(engine::Schema<Mover>& s) {
    s.Field("offset", &Mover::offset);
    s.Field("duration", &Mover::duration);
    s.Field("resetDuration", &Mover::resetDuration);
    s.Operation("ApplyOffset", &Mover::ApplyOffset);
    s.Operation("Reset", &Mover::Reset);
}

void Mover::Start() { m_initialPosition = transform().localPosition(); }

void Mover::ApplyOffset() {
    if (m_routine) StopSequence(m_routine);
    m_routine = StartSequence(ApplyOffsetRoutine(m_initialPosition, m_initialPosition + offset, duration));
}

void Mover::Reset() {
    if (m_routine) StopSequence(m_routine);
    m_routine = StartSequence(ApplyOffsetRoutine(transform().localPosition(), m_initialPosition, resetDuration));
}

engine::Sequence Mover::ApplyOffsetRoutine(engine::Vector3 from, engine::Vector3 to, float travel) {
    float t = 0;
    while (t < travel) {
        transform().SetLocalPosition(from + (to - from) * engine::Mathf::Clamp(t / travel, 0.0f, 1.0f));
        t += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    // Each write in the loop has t below travel, so the exact end is set here. A travel of zero
    // skips the loop, and its division, and jumps straight to the target.
    transform().SetLocalPosition(to);
    m_routine = 0;
}

}  // namespace KESTRELBAY::StrideKit
