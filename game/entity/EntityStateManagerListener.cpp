/*
 * Start subscribes to the manager; a switch then arrives as OnExit and OnEnter with the class
 * concerned, and the matching event is raised only when Listed finds that class in states.
 */
#include "game/entity/EntityStateManagerListener.h"

#include "engine/assets/Schema.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

void EntityStateManagerListener::Describe(engine::Schema<EntityStateManagerListener>& s) {
    s.Event("onEnter", &EntityStateManagerListener::onEnter);
    s.Event("onExit", &EntityStateManagerListener::onExit);
    s.Field("states", &EntityStateManagerListener::states);
}

void EntityStateManagerListener::Start() {
    if (!m_manager) m_manager = GetComponentInParent<EntityStateManager<>>();
    // Without a manager nothing is subscribed and the component stays silent.
    if (!m_manager) return;
    // Tied to this component: once it is destroyed the manager skips these listeners.
    m_manager->events.onEnter.AddListener(this, &EntityStateManagerListener::OnEnter);
    m_manager->events.onExit.AddListener(this, &EntityStateManagerListener::OnExit);
}

void EntityStateManagerListener::OnEnter(StateType type) {
    if (Listed(type)) onEnter.Invoke();
}

void EntityStateManagerListener::OnExit(StateType type) {
    if (Listed(type)) onExit.Invoke();
}

bool EntityStateManagerListener::Listed(StateType type) const {
    // Compares short names, so an entry "KESTRELBAY.StrideKit.WalkPlayerState" does not match
    // "WalkPlayerState", and an empty list matches nothing.
    return std::find(states.begin(), states.end(), type.name()) != states.end();
}

}  // namespace KESTRELBAY::StrideKit
