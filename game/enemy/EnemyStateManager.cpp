#include "game/enemy/EnemyStateManager.h"

#include "game/entity/ClassTypeName.h"

#include "engine/assets/Schema.h"

namespace KESTRELBAY::StrideKit {

void EnemyStateManager::Describe(engine::Schema<EnemyStateManager>& s) {
    s.Base<EntityStateManager<>>();
    // The annotation makes the loader report any listed name that is not a registered state of
    // EnemyState's entity type.
    StateNamesField(s, "states", &EnemyStateManager::states, ClassTypeName(StateType::Of<EnemyState>()));
    // Published as "Change", although the member is ChangeTo.
    s.Operation("Change", &EnemyStateManager::ChangeTo);
}

}  // namespace KESTRELBAY::StrideKit
