#pragma once
// Feeds the player's state and motion to the model's animator: a fixed set of named parameters after
// every frame, a trigger on every state change, and, when the player leaves a given state, an
// animation forced at once. The graph itself is authored with the model.

#include "engine/anim/Animator.h"
#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerAnimator : public engine::Component {
public:
    struct ForcedTransition {
        int fromStateId = 0;         // index of a state in the player's state list
        int animationLayer = 0;
        std::string toAnimationClip;  // the animator state to play

        static void Describe(engine::Schema<ForcedTransition>& s);
    };

    engine::Ref<engine::Animator> animator;
    std::string stateName = "State";
    std::string lastStateName = "Last State";
    std::string lateralSpeedName = "Lateral Speed";
    std::string verticalSpeedName = "Vertical Speed";
    std::string lateralAnimationSpeedName = "Lateral Animation Speed";
    std::string healthName = "Health";
    std::string jumpCounterName = "Jump Counter";
    std::string isGroundedName = "Is Grounded";
    std::string isHoldingName = "Is Holding";
    std::string onStateChangedName = "On State Changed";
    float minLateralAnimationSpeed = 0.5f;
    std::vector<ForcedTransition> forcedTransitions;

    static void Describe(engine::Schema<PlayerAnimator>& s);

    virtual void InitializePlayer();
    virtual void InitializeForcedTransitions();
    virtual void InitializeAnimatorTriggers();
    virtual void InitializeParametersHash();
    virtual void HandleForcedTransitions();
    virtual void HandleAnimatorParameters();

protected:
    void Start() override;
    void LateUpdate() override;

    int m_stateHash = 0;
    int m_lastStateHash = 0;
    int m_lateralSpeedHash = 0;
    int m_verticalSpeedHash = 0;
    int m_lateralAnimationSpeedHash = 0;
    int m_healthHash = 0;
    int m_jumpCounterHash = 0;
    int m_isGroundedHash = 0;
    int m_isHoldingHash = 0;
    int m_onStateChangedHash = 0;
    std::unordered_map<int, ForcedTransition> m_forcedTransitions;
    engine::Ref<Player> m_player;
};

}  // namespace KESTRELBAY::StrideKit
