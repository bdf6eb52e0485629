#pragma once
// The clean-up tool of a scene branch, an authoring tool: `stride scene prune FILE` deletes every
// descendant of an object carrying it that is not active in the hierarchy. It does nothing while the
// game runs; the two labels are what an editor shows on its buttons.
//
//   {"type": "DeleteChild"}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

class DeleteChild : public engine::Component {
public:
    std::string getAllChilderns = "getAllChilderns";
    std::vector<engine::Ref<engine::Transform>> allChilderns;
    std::string DeleteDisabledObjects = "DeleteDisableObjects";

    static void Describe(engine::Schema<DeleteChild>& s);
};
