/*
 * Runs a platform through waiting, falling and returning. A player's contact from above starts
 * Routine, which counts down, calls Fall and, if set to, calls Restart after a wait. Fall only
 * raises a flag and opens the collider; Update does the actual moving while that flag is set. Fall
 * and Restart are also exposed as operations for authored bindings.
 */
#include "game/objects/FallingPlatform.h"

#include "engine/assets/Schema.h"

#include "game/entity/Entity.h"
#include "game/misc/GameTags.h"
#include "game/player/Player.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <cmath>

namespace KESTRELBAY::StrideKit {

void FallingPlatform::Describe(engine::Schema<FallingPlatform>& s) {
    s.Field("autoReset", &FallingPlatform::autoReset);
    s.Field("fallDelay", &FallingPlatform::fallDelay);
    s.Field("resetDelay", &FallingPlatform::resetDelay);
    s.Field("fallGravity", &FallingPlatform::fallGravity);
    s.Field("shake", &FallingPlatform::shake);
    s.Field("speed", &FallingPlatform::speed);
    s.Field("height", &FallingPlatform::height);
    s.Operation("Fall", &FallingPlatform::Fall);
    s.Operation("Restart", &FallingPlatform::Restart);
}

void FallingPlatform::Start() {
    m_collider.Reset(GetComponent<engine::Collider>());
    // Both the shake and the return are measured from this position.
    m_initialPosition = transform().position();
    sceneObject().SetTag(GameTags::Platform);
}

void FallingPlatform::OnEntityContact(Entity<>& entity) {
    if (!dynamic_cast<Player*>(&entity) || !m_collider) return;
    // Only a player standing on it: touching its side or its underside does nothing.
    if (!entity.IsPointUnderStep(m_collider->bounds().max())) return;
    if (m_activated) return;
    // Stays set until Restart, so repeated contacts while it waits or falls cannot start a second
    // routine.
    m_activated = true;
    m_routine = StartSequence(Routine());
}

engine::Sequence FallingPlatform::Routine() {
    float timer = fallDelay;
    // With a delay of 2 s the shake starts once the timer is down to 1. Offsets are taken from the
    // start position, so they never add up to a drift. Even a delay of 0 passes through the loop
    // once before falling.
    while (timer >= 0) {
        // The shake is vertical, and only in the second half of the delay.
        if (shake && timer <= fallDelay * 0.5f)
            transform().SetPosition(m_initialPosition +
                                    engine::Vector3::up() * (height * std::sin(engine::Time::time() * speed)));
        timer -= engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    Fall();
    if (autoReset) {
        co_await engine::WaitForSeconds{resetDelay};
        Restart();
    }
    m_routine = 0;
}

void FallingPlatform::Fall() {
    m_falling = true;
    // Nothing stands on it any more.
    if (m_collider) m_collider->SetTrigger(true);
}

void FallingPlatform::Restart() {
    m_activated = false;
    // Cleared along with the move back, as Update would otherwise carry on lowering the platform
    // from its start.
    m_falling = false;
    transform().SetPosition(m_initialPosition);
    if (m_collider) m_collider->SetTrigger(false);
}

void FallingPlatform::Update() {
    if (m_falling) transform().Translate(engine::Vector3::down() * fallGravity * engine::Time::deltaTime());
}

}  // namespace KESTRELBAY::StrideKit
