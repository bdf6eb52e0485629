/*
 * Drives the alpha of an overlay image through a timed sequence: opaque, held, then faded linearly
 * to clear. Both Trigger overloads end in the same Routine.
 */
#include "game/objects/Flash.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace KESTRELBAY::StrideKit {

void Flash::Start() {
    if (!image) image.Reset(GetComponent<engine::Image>());
}

void Flash::Trigger() { Trigger(duration, fadeDuration); }

void Flash::Trigger(float d, float f) {
    // Two routines running together would both write the alpha.
    if (m_routine) StopSequence(m_routine);
    m_routine = 0;
    m_routine = StartSequence(Routine(d, f));
}

engine::Sequence Flash::Routine(float d, float f) {
    SetAlpha(1);
    co_await engine::WaitForSeconds{d};
    // Each frame shows the fade as of the frames before it; the frame's own time is added before the wait.
    for (float t = 0; t < f;) {
        const float alpha = 1 - engine::Mathf::Clamp(t / f, 0.f, 1.f);
        t += engine::Time::deltaTime();
        SetAlpha(alpha);
        co_await engine::NextFrame{};
    }
    SetAlpha(0);
    m_routine = 0;
}

void Flash::SetAlpha(float alpha) {
    if (!image) return;
    image->color.a = alpha;
}

void Flash::Describe(engine::Schema<Flash>& s) {
    s.Field("duration", &Flash::duration);
    s.Field("fadeDuration", &Flash::fadeDuration);
    s.Field("image", &Flash::image);
    s.Operation("Trigger", static_cast<void (Flash::*)()>(&Flash::Trigger));
}

}  // namespace KESTRELBAY::StrideKit
