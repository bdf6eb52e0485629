#pragma once
// Knocked back by a hit: flies unsteered until it lands, then dies or stands up.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class HurtPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
