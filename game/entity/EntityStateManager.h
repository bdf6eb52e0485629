#pragma once
// The state machine of an entity: builds the authored list of states before the first frame, switches
// between them and steps the current one when the entity asks.
//
// EntityStateManager<> is the base without the entity type, for components that only listen to switches;
// EntityStateManager<T> sits on the same scene object as its entity T.

#include "game/entity/EntityState.h"
#include "game/entity/StateClassRegistry.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KESTRELBAY::StrideKit {

// Raised by the manager after each switch: onExit with the class left, onEnter with the class entered,
// then onChange.
struct EntityStateManagerEvents {
    engine::Event<> onChange;
    engine::Event<StateType> onEnter;
    engine::Event<StateType> onExit;

    static void Describe(engine::Schema<EntityStateManagerEvents>& s);
};

template <class T = void>
class EntityStateManager;

template <>
class EntityStateManager<void> : public engine::Component {
public:
    EntityStateManagerEvents events;

    // A template, so that a subclass without fields of its own needs no Describe; one with fields
    // declares s.Base<EntityStateManager<>>() instead.
    template <class S>
    static void Describe(engine::Schema<S>& s) {
        s.Field("events", &EntityStateManager::events);
    }
};

template <class T>
class EntityStateManager : public EntityStateManager<> {
public:
    using StateList = std::vector<std::unique_ptr<EntityState<T>>>;

    EntityState<T>* current() const { return m_current; }
    // The state left by the latest switch.
    EntityState<T>* last() const { return m_last; }
    T* entity() const { return m_entity.get(); }
    const StateList& list() const { return m_list; }

    // Positions in the authored list, -1 for none; linear searches over a short list.
    int index() const { return IndexOf(m_current); }
    int lastIndex() const { return IndexOf(m_last); }

    virtual void InitializeEntity() {
        m_entity = GetComponent<T>();
        if (!m_entity)
            engine::Log::Error("The state manager on \"" + sceneObject().name() +
                               "\" has no entity on its object: it will not switch or step states");
    }

    virtual void InitializeStates() {
        m_current = m_last = nullptr;
        m_states.clear();
        m_list = GetStateList();
        for (const auto& state : m_list) {
            if (state) continue;
            engine::Log::Error("The state list of \"" + sceneObject().name() + "\" holds an empty entry; no states are built");
            m_list.clear();
            break;
        }
        m_states.reserve(m_list.size());
        for (const auto& state : m_list)
            if (!Find(state->type())) m_states.emplace_back(state->type(), state.get());
        // Made current without Enter: no hooks, no events, as if it had always been the state.
        if (!m_list.empty()) m_current = m_list.front().get();
    }

    virtual void Change(int to) {
        if (to >= 0 && static_cast<size_t>(to) < m_list.size()) Change(m_list[static_cast<size_t>(to)].get());
    }

    // The first state of exactly that class; nothing when the list has none.
    template <class S>
    void Change() {
        Change(StateType::Of<S>());
    }
    virtual void Change(StateType type) {
        if (EntityState<T>* state = Find(type)) Change(state);
    }

    virtual void Change(EntityState<T>* to) {
        // Paused: the request is dropped, not queued.
        if (!to || !m_entity || engine::Time::timeScale() <= 0) return;
        if (m_current) {
            m_current->Exit(*m_entity);
            // Read again: OnExit may itself have switched.
            events.onExit.Invoke(m_current->type());
            m_last = m_current;
        }
        m_current = to;
        to->Enter(*m_entity);
        // Read again: a state whose OnEnter switched reports the newer state.
        events.onEnter.Invoke(m_current->type());
        events.onChange.Invoke();
    }

    // Exact class: a subclass does not match.
    virtual bool IsCurrentOfType(StateType type) const { return m_current && m_current->type() == type; }
    template <class S>
    bool IsCurrentOfType() const {
        return IsCurrentOfType(StateType::Of<S>());
    }
    virtual bool ContainsStateOfType(StateType type) const { return Find(type) != nullptr; }
    template <class S>
    bool ContainsStateOfType() const {
        return ContainsStateOfType(StateType::Of<S>());
    }

    virtual void Step() {
        if (m_current && m_entity && engine::Time::timeScale() > 0) m_current->Step(*m_entity);
    }

    virtual void OnContact(engine::Collider& other) {
        if (m_current && m_entity && engine::Time::timeScale() > 0) m_current->OnContact(*m_entity, other);
    }

protected:
    // The states to use, in the order that defines their indexes.
    virtual StateList GetStateList() = 0;

    void Start() override {
        InitializeEntity();
        InitializeStates();
    }

private:
    EntityState<T>* Find(StateType type) const {
        for (const auto& [key, state] : m_states)
            if (key == type) return state;
        return nullptr;
    }
    int IndexOf(const EntityState<T>* state) const {
        if (!state) return -1;
        for (size_t i = 0; i < m_list.size(); ++i)
            if (m_list[i].get() == state) return static_cast<int>(i);
        return -1;
    }

    StateList m_list;
    // The first state of each class. A flat list: about twenty entries, compared by pointer.
    std::vector<std::pair<StateType, EntityState<T>*>> m_states;
    EntityState<T>* m_current = nullptr;
    EntityState<T>* m_last = nullptr;
    engine::Ref<T> m_entity;
};

}  // namespace KESTRELBAY::StrideKit
