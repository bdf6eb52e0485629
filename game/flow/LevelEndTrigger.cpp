#include "game/flow/LevelEndTrigger.h"

#include "game/misc/GameTags.h"

#include "engine/core/SceneObject.h"

ENGINE_REGISTER_COMPONENT(KESTRELBAY::StrideKit::LevelEndTrigger, "LevelEndTrigger")

namespace KESTRELBAY::StrideKit {

void LevelEndTrigger::OnCreate() {
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetTrigger(true);
}

void LevelEndTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(GameTags::Player)) return;
    if (once && m_triggered) return;
    m_triggered = true;
    onEnter.Invoke();
}

}  // namespace KESTRELBAY::StrideKit
