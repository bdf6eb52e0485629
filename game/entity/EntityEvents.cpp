/*
 * Lists both ground events in the schema under their member names, so that they can be authored.
 */
#include "game/entity/EntityEvents.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void EntityEvents::Describe(engine::Schema<EntityEvents>& s) {
    s.Event("OnGroundEnter", &EntityEvents::OnGroundEnter);
    s.Event("OnGroundExit", &EntityEvents::OnGroundExit);
}

}  // namespace KESTRELBAY::StrideKit
