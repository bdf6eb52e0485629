/*
 * Start finds the player, indexes the forced transitions, hashes the parameter names and
 * subscribes to state changes. From then on two paths reach the animator: LateUpdate pushes the
 * current values, while the state change event plays a forced clip or sets the trigger. Both skip
 * their work when there is no animator.
 */
#include "game/presentation/PlayerAnimator.h"

#include "engine/assets/Schema.h"

#include "game/player/Player.h"
#include "game/player/PlayerStateManager.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

// Lists the authored members only; the hashes, the lookup table and the player reference are
// rebuilt by Start.
void PlayerAnimator::Describe(engine::Schema<PlayerAnimator>& s) {
    s.Field("animator", &PlayerAnimator::animator);
    s.Field("stateName", &PlayerAnimator::stateName);
    s.Field("lastStateName", &PlayerAnimator::lastStateName);
    s.Field("lateralSpeedName", &PlayerAnimator::lateralSpeedName);
    s.Field("verticalSpeedName", &PlayerAnimator::verticalSpeedName);
    s.Field("lateralAnimationSpeedName", &PlayerAnimator::lateralAnimationSpeedName);
    s.Field("healthName", &PlayerAnimator::healthName);
    s.Field("jumpCounterName", &PlayerAnimator::jumpCounterName);
    s.Field("isGroundedName", &PlayerAnimator::isGroundedName);
    s.Field("isHoldingName", &PlayerAnimator::isHoldingName);
    s.Field("onStateChangedName", &PlayerAnimator::onStateChangedName);
    s.Field("minLateralAnimationSpeed", &PlayerAnimator::minLateralAnimationSpeed);
    s.Field("forcedTransitions", &PlayerAnimator::forcedTransitions);
}

// The player has to be found before the triggers are set up, since that step returns early without
// one. The forced transition listener is added before the trigger listener.
void PlayerAnimator::Start() {
    InitializePlayer();
    InitializeForcedTransitions();
    InitializeParametersHash();
    InitializeAnimatorTriggers();
}

void PlayerAnimator::InitializePlayer() {
    m_player.Reset(GetComponent<Player>());
    if (m_player && m_player->states())
        m_player->states()->events.onChange.AddListener(this, &PlayerAnimator::HandleForcedTransitions);
}

void PlayerAnimator::InitializeForcedTransitions() {
    // Cleared first, so a second call rebuilds the table from the current list instead of keeping
    // old entries.
    m_forcedTransitions.clear();
    // The first entry for a state wins.
    for (const ForcedTransition& t : forcedTransitions) m_forcedTransitions.try_emplace(t.fromStateId, t);
}

// Keeps the hashes so that names are not hashed again on each update. A name changed later has no
// effect until this runs again.
void PlayerAnimator::InitializeParametersHash() {
    m_stateHash = engine::Animator::StringToHash(stateName);
    m_lastStateHash = engine::Animator::StringToHash(lastStateName);
    m_lateralSpeedHash = engine::Animator::StringToHash(lateralSpeedName);
    m_verticalSpeedHash = engine::Animator::StringToHash(verticalSpeedName);
    m_lateralAnimationSpeedHash = engine::Animator::StringToHash(lateralAnimationSpeedName);
    m_healthHash = engine::Animator::StringToHash(healthName);
    m_jumpCounterHash = engine::Animator::StringToHash(jumpCounterName);
    m_isGroundedHash = engine::Animator::StringToHash(isGroundedName);
    m_isHoldingHash = engine::Animator::StringToHash(isHoldingName);
    m_onStateChangedHash = engine::Animator::StringToHash(onStateChangedName);
}

void PlayerAnimator::InitializeAnimatorTriggers() {
    if (!m_player || !m_player->states()) return;
    m_player->states()->events.onChange.AddListener(*this, [this] {
        // The animator and the hash are read when the event fires, not when the listener is added,
        // so an animator assigned later is still used.
        if (animator) animator->SetTrigger(m_onStateChangedHash);
    });
}

void PlayerAnimator::HandleForcedTransitions() {
    if (!m_player || !animator) return;
    // Looks up the state just left, not the one entered, so an entry applies whatever state comes
    // next. Without an entry nothing is forced.
    const auto it = m_forcedTransitions.find(m_player->states()->lastIndex());
    if (it != m_forcedTransitions.end()) animator->Play(it->second.toAnimationClip, it->second.animationLayer);
}

void PlayerAnimator::HandleAnimatorParameters() {
    if (!m_player || !animator) return;
    const auto* states = m_player->states();
    const float lateralSpeed = m_player->lateralVelocity().magnitude();
    const PlayerStats* stats = m_player->stats() ? m_player->stats()->current() : nullptr;
    // A zero top speed is not guarded (authored stats keep it positive); a missing set reads as the minimum.
    const float factor = stats ? lateralSpeed / stats->topSpeed : 0.f;
    animator->SetInteger(m_stateHash, states ? states->index() : -1);
    animator->SetInteger(m_lastStateHash, states ? states->lastIndex() : -1);
    animator->SetFloat(m_lateralSpeedHash, lateralSpeed);
    animator->SetFloat(m_verticalSpeedHash, m_player->verticalVelocity().y);
    // The factor has a lower limit but no upper one. With a top speed of 8 and the default minimum
    // of 0.5, a speed of 2 gives 0.25 and is raised to 0.5, 6 gives 0.75, and 12 gives 1.5.
    animator->SetFloat(m_lateralAnimationSpeedHash, std::max(minLateralAnimationSpeed, factor));
    animator->SetInteger(m_healthHash, m_player->health() ? m_player->health()->current() : 0);
    animator->SetInteger(m_jumpCounterHash, m_player->jumpCounter());
    animator->SetBool(m_isGroundedHash, m_player->isGrounded());
    animator->SetBool(m_isHoldingHash, m_player->holding());
}

void PlayerAnimator::LateUpdate() { HandleAnimatorParameters(); }

void PlayerAnimator::ForcedTransition::Describe(engine::Schema<PlayerAnimator::ForcedTransition>& s) {
    s.Field("fromStateId", &PlayerAnimator::ForcedTransition::fromStateId);
    s.Field("animationLayer", &PlayerAnimator::ForcedTransition::animationLayer);
    s.Field("toAnimationClip", &PlayerAnimator::ForcedTransition::toAnimationClip);
}

}  // namespace KESTRELBAY::StrideKit
