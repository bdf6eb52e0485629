/*
 * Registers the untyped entity base as abstract, under the name "Entity".
 */
#include "game/entity/Entity.h"

namespace KESTRELBAY::StrideKit {
ENGINE_REGISTER_ABSTRACT(Entity<>, "Entity")
}
