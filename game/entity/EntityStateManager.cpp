/*
 * Gives the schema the three switch events by name; EntityStateManager<>::Describe adds the struct
 * that holds them as the field "events".
 */
#include "game/entity/EntityStateManager.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void EntityStateManagerEvents::Describe(engine::Schema<EntityStateManagerEvents>& s) {
    s.Event("onChange", &EntityStateManagerEvents::onChange);
    s.Event("onEnter", &EntityStateManagerEvents::onEnter);
    s.Event("onExit", &EntityStateManagerEvents::onExit);
}

}  // namespace KESTRELBAY::StrideKit
