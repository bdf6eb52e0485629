/*
 * Turns the object's collider into a trigger and raises onEnter when the player's collider enters
 * it.
 */
#include "game/flow/LevelEndTrigger.h"

#include "engine/assets/Schema.h"

#include "game/misc/GameTags.h"

#include "engine/core/SceneObject.h"

namespace KESTRELBAY::StrideKit {

void LevelEndTrigger::OnCreate() {
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetTrigger(true);
}

void LevelEndTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Player)) return;
    // The flag is set on every accepted entry but blocks later ones only while once is set.
    if (once && m_triggered) return;
    m_triggered = true;
    onEnter.Invoke();
}

void LevelEndTrigger::Describe(engine::Schema<LevelEndTrigger>& s) {
    s.Event("onEnter", &LevelEndTrigger::onEnter);
    s.Field("once", &LevelEndTrigger::once);
}

}  // namespace KESTRELBAY::StrideKit
