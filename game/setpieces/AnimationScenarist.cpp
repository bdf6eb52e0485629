/*
 * Turns a list of name and value pairs into animator parameters. OnCreate reads the list once, in
 * order: two reserved names become delayed calls, and the others become hashed floats that
 * FixedUpdate writes again. Editing the lists afterwards has no effect, since the later calls read
 * only what OnCreate kept.
 */
#include "game/setpieces/AnimationScenarist.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace QVS::BRISKSET {

void AnimationScenarist::Describe(engine::Schema<AnimationScenarist>& s) {
    s.Field("values", &AnimationScenarist::values);
    s.Field("names", &AnimationScenarist::names);
    s.Field("eventPS", &AnimationScenarist::eventPS);
    s.Field("animator", &AnimationScenarist::animator);
    s.Operation("EventPS", &AnimationScenarist::EventPS);
    s.Operation("SetAnimatorEnabled", &AnimationScenarist::SetAnimatorEnabled);
    s.Operation("SetTimer", &AnimationScenarist::SetTimer);
}

void AnimationScenarist::OnCreate() {
    engine::Animator* found = GetComponent<engine::Animator>();
    if (!found) found = GetComponentInChildren<engine::Animator>(true);
    // An animator found on the object or below it replaces the one set in the scene, which stays
    // only when the search finds nothing.
    if (found) animator.Reset(found);
    if (names.size() != values.size())
        engine::Log::Warning("AnimationScenarist on \"" + sceneObject().name() + "\": " + std::to_string(names.size()) +
                             " names but " + std::to_string(values.size()) + " values; names without a value are skipped");
    const size_t n = std::min(names.size(), values.size());
    m_floats.clear();
    m_floats.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const float value = values[i];
        if (names[i] == "Delay") {
            startDelay = value;
            Invoke("SetAnimatorEnabled", value);
        } else if (names[i] == "Timer") {
            m_timer = value;
            // Order in the list matters, because startDelay is still 0 until "Delay" has been
            // read. "Delay" 2 followed by "Timer" 3 first fires at 5 s, while the reverse order
            // first fires at 3 s.
            Invoke("SetTimer", value + startDelay);
        } else {
            m_floats.push_back({engine::Animator::StringToHash(names[i]), value});
            if (animator) animator->SetFloat(m_floats.back().hash, value);
        }
    }
}

void AnimationScenarist::FixedUpdate() {
    if (!animator) return;
    for (const FloatEntry& f : m_floats) animator->SetFloat(f.hash, f.value);
}

void AnimationScenarist::EventPS() {
    if (eventPS) eventPS->Play();
}

void AnimationScenarist::SetAnimatorEnabled() {
    if (animator) animator->SetBool("Enabled", true);
}

void AnimationScenarist::SetTimer() {
    if (animator) animator->SetTrigger("Timer");
    // Each firing schedules the next with the bare period, so the start delay shifts the whole
    // series once and does not stretch it.
    Invoke("SetTimer", m_timer);
}

}  // namespace QVS::BRISKSET
