/*
 * Follows the Checkpoint on the same object: Start subscribes to its activation, and Passed
 * changes the material, emits the burst and starts the Raise sequence that moves the flag over
 * several frames.
 */
#include "game/objects/CheckpointLook.h"

#include "game/objects/Checkpoint.h"

#include "engine/assets/Schema.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

void CheckpointLook::Describe(engine::Schema<CheckpointLook>& s) {
    s.Field("flag", &CheckpointLook::flag);
    s.Field("flagRenderer", &CheckpointLook::flagRenderer);
    s.Field("passedMaterial", &CheckpointLook::passedMaterial);
    s.Field("raiseHeight", &CheckpointLook::raiseHeight);
    s.Field("raiseDuration", &CheckpointLook::raiseDuration);
    s.Field("burst", &CheckpointLook::burst);
    s.Field("burstCount", &CheckpointLook::burstCount);
    s.Operation("Passed", &CheckpointLook::Passed);
}

void CheckpointLook::Start() {
    m_checkpoint.Reset(GetComponent<KESTRELBAY::StrideKit::Checkpoint>());
    if (!m_checkpoint) {
        engine::Log::Warning("CheckpointLook on \"" + sceneObject().name() + "\" has no Checkpoint beside it to follow");
        return;
    }
    m_checkpoint->OnActivate.AddListener(this, &CheckpointLook::Passed);
    // Covers a checkpoint activated before this Start ran, whose event was missed; m_passed keeps
    // the two routes from showing the look twice.
    if (m_checkpoint->activated()) Passed();
}

void CheckpointLook::Passed() {
    if (m_passed) return;
    m_passed = true;
    if (flagRenderer && passedMaterial) flagRenderer->SetSharedMaterial(passedMaterial.get());
    if (burst) burst->Emit(engine::Mathf::Clamp(burstCount, 0, 1000));
    if (flag) {
        const engine::Vector3 from = flag->localPosition();
        StartSequence(Raise(from, from + engine::Vector3::up() * raiseHeight));
    }
}

engine::Sequence CheckpointLook::Raise(engine::Vector3 from, engine::Vector3 to) {
    const float duration = engine::Mathf::Max(raiseDuration, 0.f);
    // A duration of 0 skips the loop, so the division below never sees a zero, and the flag goes
    // straight to the top.
    for (float t = 0; t < duration;) {
        // Eases out: quick off the mark, settling at the top.
        const float k = engine::Mathf::Clamp01(t / duration);
        // Halfway in time, k = 0.5 gives 1 - 0.25 = 0.75 of the climb.
        const float eased = 1.f - (1.f - k) * (1.f - k);
        if (flag) flag->SetLocalPosition(engine::Vector3::LerpUnclamped(from, to, eased));
        t += engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    // The loop can end short of the top: with 0.6 s and frames of 0.25 s its last step is t = 0.5,
    // about 0.97 of the way.
    if (flag) flag->SetLocalPosition(to);
}
