#pragma once
// The pause button: each press toggles the level's pause, within the level's own rules on when
// pausing is allowed.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerLevelPause : public engine::Component {
protected:
    void Start() override;
    void Update() override;

    engine::Ref<Player> m_player;
};

}  // namespace KESTRELBAY::StrideKit
