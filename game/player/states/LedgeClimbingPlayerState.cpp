/*
 * Lifts the player onto a ledge with a timed sequence that sets positions directly, so the
 * per-frame step stays empty. Entry starts the sequence, and the sequence itself asks for idle
 * when it is done. The stored id links the two: exit stops whatever it still names, and the
 * sequence zeroes it before finishing by itself.
 */
#include "game/player/states/LedgeClimbingPlayerState.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"
#include "game/player/states/IdlePlayerState.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace KESTRELBAY::StrideKit {

void LedgeClimbingPlayerState::OnContact(Player&, engine::Collider&) {}
void LedgeClimbingPlayerState::OnStep(Player&) {}

void LedgeClimbingPlayerState::OnEnter(Player& player) { m_routine = player.StartSequence(SetPositionRoutine(player)); }

void LedgeClimbingPlayerState::OnExit(Player& player) {
    // Undoes the SetSkinParent made by the sequence, whether the climb was finished or cut short.
    player.ResetSkinParent();
    // Still set only when the state is left in mid-climb; the sequence must then stop, or it would
    // go on moving the player during the next state.
    if (m_routine) player.StopSequence(m_routine);
    m_routine = 0;
}

engine::Sequence LedgeClimbingPlayerState::SetPositionRoutine(Player& player) {
    engine::Transform& t = player.transform();
    float elapsedTime = 0;
    const float halfDuration = player.stats()->current()->ledgeClimbingDuration * 0.5f;
    const engine::Vector3 initialPosition = t.localPosition();
    // With a height of 2 and a radius of 0.5, the player rises 2 plus the contact offset, then
    // moves forward 1.
    engine::Vector3 targetVerticalPosition =
        t.position() + engine::Vector3::up() * (player.height() + engine::Physics::defaultContactOffset);
    engine::Vector3 targetLateralPosition = targetVerticalPosition + t.forward() * player.radius() * 2.0f;
    // On a moving ledge the targets are in its frame, so the climb is carried along with it.
    if (engine::Transform* parent = t.parent()) {
        // Both targets were built in world space, while the start position and SetLocalPosition
        // are local, so they must be converted before they are mixed.
        targetVerticalPosition = parent->InverseTransformPoint(targetVerticalPosition);
        targetLateralPosition = parent->InverseTransformPoint(targetLateralPosition);
    }
    // The skin stays where the climb starts it while the object moves under it.
    player.SetSkinParent(t.parent());
    if (player.skin)
        player.skin->SetPosition(player.skin->position() + t.rotation() * player.stats()->current()->ledgeClimbingSkinOffset);

    while (elapsedTime <= halfDuration) {
        // Time is added before the move, so the first pass already shows progress. The last pass
        // can overshoot, and the clamp then holds the factor at 1: 0.52 of 0.5 seconds ends
        // exactly on the target.
        elapsedTime += engine::Time::deltaTime();
        t.SetLocalPosition(engine::Vector3::Lerp(initialPosition, targetVerticalPosition,
                                                 engine::Mathf::Clamp(elapsedTime / halfDuration, 0.0f, 1.0f)));
        co_await engine::NextFrame{};
    }
    // The second half has a clock of its own; the first half's overshoot is dropped, not carried
    // over.
    elapsedTime = 0;
    t.SetLocalPosition(targetVerticalPosition);
    while (elapsedTime <= halfDuration) {
        elapsedTime += engine::Time::deltaTime();
        t.SetLocalPosition(engine::Vector3::Lerp(targetVerticalPosition, targetLateralPosition,
                                                 engine::Mathf::Clamp(elapsedTime / halfDuration, 0.0f, 1.0f)));
        co_await engine::NextFrame{};
    }
    t.SetLocalPosition(targetLateralPosition);
    // Finished: the exit that follows must not stop the sequence that is running it.
    m_routine = 0;
    player.states()->Change<IdlePlayerState>();
}

}  // namespace KESTRELBAY::StrideKit
