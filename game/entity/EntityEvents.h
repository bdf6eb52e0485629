#pragma once
// Authored ground events of an entity.

#include "engine/assets/Schema.h"
#include "engine/core/Event.h"

namespace KESTRELBAY::StrideKit {

struct EntityEvents {
    engine::Event<> OnGroundEnter;
    engine::Event<> OnGroundExit;

    static void Describe(engine::Schema<EntityEvents>& s) {
        s.Event("OnGroundEnter", &EntityEvents::OnGroundEnter);
        s.Event("OnGroundExit", &EntityEvents::OnGroundExit);
    }
};

}  // namespace KESTRELBAY::StrideKit
