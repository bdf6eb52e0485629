/*
 * Steps the test hero's state manager each frame, defines the states that ask for another state
 * from inside their own callbacks, and registers the states, components and stats asset.
 */
#include "StateTestSupport.h"
#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"

#include <utility>

namespace KESTRELBAY::StrideKit::state_test {

// The hero must already have a StateTestManager here; Update looks for one itself and does nothing
// without it.
StateTestManager& StateTestHero::manager() const { return *GetComponent<StateTestManager>(); }

void StateTestHero::Update() {
    if (auto* m = GetComponent<StateTestManager>()) m->Step();
}

void BounceTestState::OnEnter(StateTestHero& hero) {
    // The base goes first, so this visit is counted and noted before the change adds its own
    // entries.
    TestState::OnEnter(hero);
    hero.manager().Change<WalkTestState>();
}

void StepSwitchTestState::OnStep(StateTestHero& hero) {
    TestState::OnStep(hero);
    hero.manager().Change<IdleTestState>();
}

void ExitSwitchTestState::OnExit(StateTestHero& hero) {
    TestState::OnExit(hero);
    // The flag is set before the change is asked for, so an OnExit that runs again returns here
    // instead of switching once more.
    if (std::exchange(m_switched, true)) return;
    hero.manager().Change<JumpTestState>();
}

STRIDEKIT_REGISTER_STATE(IdleTestState)
STRIDEKIT_REGISTER_STATE(WalkTestState)
STRIDEKIT_REGISTER_STATE(JumpTestState)
STRIDEKIT_REGISTER_STATE(RunTestState)
STRIDEKIT_REGISTER_STATE(BounceTestState)
STRIDEKIT_REGISTER_STATE(StepSwitchTestState)
STRIDEKIT_REGISTER_STATE(state_test::ExitSwitchTestState)

ENGINE_REGISTER_COMPONENT(StateTestHero, "StateTestHero")
ENGINE_REGISTER_COMPONENT(StateTestManager, "StateTestManager")
ENGINE_REGISTER_COMPONENT(StateTestCounter, "StateTestCounter")
ENGINE_REGISTER_COMPONENT(StateTestStatsManager, "StateTestStatsManager")
ENGINE_REGISTER_ASSET(StateTestStats, "StateTestStats")

}  // namespace KESTRELBAY::StrideKit::state_test
