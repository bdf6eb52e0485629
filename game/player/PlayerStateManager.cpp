/*
 * Describes the authored state list to the schema, naming PlayerState as its family, after the
 * base manager's own description.
 */
#include "game/player/PlayerStateManager.h"

#include "game/entity/ClassTypeName.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void PlayerStateManager::Describe(engine::Schema<PlayerStateManager>& s) {
    s.Base<EntityStateManager<>>();
    StateNamesField(s, "states", &PlayerStateManager::states, ClassTypeName(StateType::Of<PlayerState>()));
}

}  // namespace KESTRELBAY::StrideKit
