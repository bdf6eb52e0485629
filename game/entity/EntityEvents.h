#pragma once
// Authored ground events of an entity.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Event.h"

namespace KESTRELBAY::StrideKit {

struct EntityEvents {
    engine::Event<> OnGroundEnter;
    engine::Event<> OnGroundExit;

    static void Describe(engine::Schema<EntityEvents>& s);
};

}  // namespace KESTRELBAY::StrideKit
