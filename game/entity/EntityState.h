#pragma once
// One behaviour of an entity (idle, walk, swim, ...): a plain object owned by the entity's state
// manager, created once and kept for the life of the scene, so its own fields survive between visits.

#include "game/entity/StateClassRegistry.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {
class Collider;
}

namespace KESTRELBAY::StrideKit {

template <class T>
class EntityState {
public:
    using EntityType = T;

    EntityState() = default;
    virtual ~EntityState() = default;
    EntityState(const EntityState&) = delete;
    EntityState& operator=(const EntityState&) = delete;

    // Raised by Enter and Exit, before the state's own hooks.
    engine::Event<> onEnter;
    engine::Event<> onExit;

    // 0 on entry; grows by the scaled frame time after every step.
    float timeSinceEntered() const { return m_timeSinceEntered; }

    // Resolved once; the manager asks at start-up, so switches never look anything up.
    StateType type() const {
        if (!m_type) m_type = StateType(&StateClasses::Resolve(typeid(*this), typeid(T)));
        return m_type;
    }

    void Enter(T& entity) {
        m_timeSinceEntered = 0;
        onEnter.Invoke();
        OnEnter(entity);
    }

    void Exit(T& entity) {
        onExit.Invoke();
        OnExit(entity);
    }

    void Step(T& entity) {
        OnStep(entity);
        // This object's counter even when OnStep switched: the new state starts its first step at 0.
        m_timeSinceEntered += engine::Time::deltaTime();
    }

    virtual void OnContact(T& entity, engine::Collider& other) = 0;

    // A new instance of the state class authored as "KESTRELBAY.StrideKit.<ClassName>"; null, with the
    // error in the log, when no such state class is registered for T.
    static std::unique_ptr<EntityState> CreateFromString(std::string_view typeName) {
        auto state = EntityStateRegistry<T>::Get().Create(typeName);
        if (!state) {
            std::string message = "Unknown state class \"" + std::string(typeName) + "\"";
            const std::string qualified = std::string(k_stateNamespace) + "." + std::string(typeName);
            if (EntityStateRegistry<T>::Get().Contains(qualified)) message += " (authored names read \"" + qualified + "\")";
            engine::Log::Error(message);
        }
        return state;
    }

    // One new instance per entry, in order. A list naming an unknown class is not built at all: the
    // result is empty.
    static std::vector<std::unique_ptr<EntityState>> CreateListFromStringArray(const std::vector<std::string>& array) {
        std::vector<std::unique_ptr<EntityState>> list;
        list.reserve(array.size());
        bool complete = true;
        for (const std::string& name : array) {
            auto state = CreateFromString(name);
            complete = complete && state;
            list.push_back(std::move(state));
        }
        if (!complete) {
            engine::Log::Error("State list of " + std::to_string(array.size()) +
                               " entries not built: it names unknown state classes");
            list.clear();
        }
        return list;
    }

protected:
    virtual void OnEnter(T& entity) = 0;
    virtual void OnExit(T& entity) = 0;
    virtual void OnStep(T& entity) = 0;

private:
    float m_timeSinceEntered = 0;
    mutable StateType m_type;
};

}  // namespace KESTRELBAY::StrideKit
