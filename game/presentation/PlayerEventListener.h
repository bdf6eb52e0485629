#pragma once
// Relays the player's events to listeners authored on this component, so scene content can react to
// a jump or a hit without a reference to the player itself.

#include "game/player/PlayerEvents.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerEventListener : public engine::Component {
public:
    engine::Ref<Player> player;  // none: the player on this object or above it
    PlayerEvents events;

    static void Describe(engine::Schema<PlayerEventListener>& s);

    virtual void InitializePlayer();
    virtual void InitializeCallbacks();

protected:
    void Start() override;
};

}  // namespace KESTRELBAY::StrideKit
