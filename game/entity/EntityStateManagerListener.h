#pragma once
// Turns switches of the nearest state manager (this object or an ancestor) into authored events, for
// the states named in `states`.

#include "game/entity/EntityStateManager.h"
#include "game/entity/StateClassRegistry.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {

class EntityStateManagerListener : public engine::Component {
public:
    engine::Event<> onEnter;
    engine::Event<> onExit;
    // Short class names, matched exactly ("StompPlayerState").
    std::vector<std::string> states;

    static void Describe(engine::Schema<EntityStateManagerListener>& s);

    virtual void OnEnter(StateType type);
    virtual void OnExit(StateType type);

protected:
    void Start() override;

private:
    bool Listed(StateType type) const;

    engine::Ref<EntityStateManager<>> m_manager;
};

}  // namespace KESTRELBAY::StrideKit
