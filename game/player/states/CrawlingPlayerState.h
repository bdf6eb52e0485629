#pragma once
// Crawling on the short capsule while crouch is held, or while a low ceiling keeps the player down.

#include "game/player/PlayerState.h"

namespace KESTRELBAY::StrideKit {

class CrawlingPlayerState : public PlayerState {
public:
    void OnContact(Player& player, engine::Collider& other) override;

protected:
    void OnEnter(Player& player) override;
    void OnExit(Player& player) override;
    void OnStep(Player& player) override;
};

}  // namespace KESTRELBAY::StrideKit
