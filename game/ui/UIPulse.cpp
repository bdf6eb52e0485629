/*
 * Scales the element along half a sine wave: with an amount of 0.25 it goes from 1 to 1.25 halfway
 * and back. m_elapsed starts far beyond the default duration, so nothing moves until Play sets it
 * to 0.
 */
#include "game/ui/UIPulse.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace KESTRELBAY::StrideKit {

void UIPulse::Play() {
    m_elapsed = 0.f;
    ++m_plays;
}

void UIPulse::LateUpdate() {
    if (m_elapsed >= duration) return;
    m_elapsed += engine::Time::unscaledDeltaTime();
    // The clamp makes the last frame use sin(PI), which brings the scale back to 1.
    const float t = engine::Mathf::Clamp01(duration > 0.f ? m_elapsed / duration : 1.f);
    const float s = 1.f + amount * std::sin(t * engine::Mathf::PI);
    transform().SetLocalScale({s, s, 1.f});
}

void UIPulse::Describe(engine::Schema<UIPulse>& s) {
    s.Field("amount", &UIPulse::amount);
    s.Field("duration", &UIPulse::duration);
    s.Operation("Play", &UIPulse::Play);
}

}  // namespace KESTRELBAY::StrideKit
