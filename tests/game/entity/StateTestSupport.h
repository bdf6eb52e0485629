#pragma once
// A small entity with journaling states, its state manager and its parameter sets, registered so
// that scenes can build them too.

#include "game/entity/ClassTypeName.h"
#include "game/entity/EntityState.h"
#include "game/entity/EntityStateManager.h"
#include "game/entity/EntityStats.h"
#include "game/entity/EntityStatsManager.h"

#include "engine/assets/Schema.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace KESTRELBAY::StrideKit::state_test {

class StateTestManager;

// The entity: steps its manager every frame, as entities do, and keeps the journal of its states.
class StateTestHero : public engine::Component {
public:
    std::vector<std::string> journal;
    bool recording = true;

    StateTestManager& manager() const;
    void Note(std::string_view state, std::string_view what) {
        if (recording) journal.push_back(std::string(state) + "." + std::string(what));
    }

protected:
    void Update() override;
};

// Base of the test states, as PlayerState is of the player's.
class TestState : public EntityState<StateTestHero> {
public:
    int visits = 0;              // a state's own field, kept across visits
    float timeSeenInStep = -1;   // timeSinceEntered as the latest OnStep saw it
    void OnContact(StateTestHero& hero, engine::Collider&) override { hero.Note(type().name(), "OnContact"); }

protected:
    void OnEnter(StateTestHero& hero) override {
        ++visits;
        hero.Note(type().name(), "OnEnter");
    }
    void OnExit(StateTestHero& hero) override { hero.Note(type().name(), "OnExit"); }
    void OnStep(StateTestHero& hero) override {
        timeSeenInStep = timeSinceEntered();
        hero.Note(type().name(), "OnStep");
    }
};

class IdleTestState : public TestState {};
class WalkTestState : public TestState {};
class JumpTestState : public TestState {};
class RunTestState : public WalkTestState {};  // a subclass, which never counts as its base

// Switches on to WalkTestState from its own OnEnter.
class BounceTestState : public TestState {
protected:
    void OnEnter(StateTestHero& hero) override;
};

// Switches to IdleTestState from its own OnStep.
class StepSwitchTestState : public TestState {
protected:
    void OnStep(StateTestHero& hero) override;
};

// The first time it is left, switches to JumpTestState from its own OnExit.
class ExitSwitchTestState : public TestState {
protected:
    void OnExit(StateTestHero& hero) override;

private:
    bool m_switched = false;
};

// Built in code only, never registered.
class UnregisteredTestState : public TestState {};

// As the player's and enemies' managers are: the authored names define the list.
class StateTestManager : public EntityStateManager<StateTestHero> {
public:
    std::vector<std::string> states;

    static void Describe(engine::Schema<StateTestManager>& s) {
        s.Base<EntityStateManager<>>();
        StateNamesField(s, "states", &StateTestManager::states, ClassTypeName(StateType::Of<TestState>()));
    }

protected:
    StateList GetStateList() override { return EntityState<StateTestHero>::CreateListFromStringArray(states); }
};

// Receives authored calls from events, and counts them.
class StateTestCounter : public engine::Component {
public:
    int entered = 0, exited = 0, changed = 0;
    static void Describe(engine::Schema<StateTestCounter>& s) {
        s.Operation("Entered", &StateTestCounter::Entered);
        s.Operation("Exited", &StateTestCounter::Exited);
        s.Operation("Changed", &StateTestCounter::Changed);
    }
    void Entered() { ++entered; }
    void Exited() { ++exited; }
    void Changed() { ++changed; }
};

class StateTestStats : public EntityStats<StateTestStats> {
public:
    float speed = 0;
    static void Describe(engine::Schema<StateTestStats>& s) { s.Field("speed", &StateTestStats::speed); }
};

// Adds nothing, as the player's and enemies' stats managers do.
class StateTestStatsManager : public EntityStatsManager<StateTestStats> {};

// "KESTRELBAY.StrideKit.<Name>" for a short class name.
inline std::string Authored(std::string_view shortName) { return "KESTRELBAY.StrideKit." + std::string(shortName); }

// Collects error messages of the engine log while alive.
class ErrorCapture {
public:
    ErrorCapture() {
        m_id = engine::Log::AddSink([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) errors.emplace_back(text);
        });
    }
    ~ErrorCapture() { engine::Log::RemoveSink(m_id); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    std::vector<std::string> errors;

private:
    int m_id = 0;
};

}  // namespace KESTRELBAY::StrideKit::state_test
