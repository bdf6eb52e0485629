#pragma once
// A forward dive from the air; after landing it slides to a complete stop and ends with a hop.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class AirDivePlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
