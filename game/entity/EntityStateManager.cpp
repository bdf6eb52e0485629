#include "game/entity/EntityStateManager.h"

namespace KESTRELBAY::StrideKit {

// Abstract: scenes add a concrete manager; the base class name reaches it in prefab overrides.
ENGINE_REGISTER_ABSTRACT(EntityStateManager<>, "EntityStateManager")

}  // namespace KESTRELBAY::StrideKit
