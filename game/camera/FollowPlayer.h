#pragma once
// Keeps its object level with the announced player along the course (z), with x pinned to 0 and its
// own height kept: scenery such as a backdrop or a water plane that should travel with the player.
//
//   {"type": "FollowPlayer"}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class FollowPlayer : public engine::Component {
public:
    engine::Ref<engine::Transform> playerTransform;  // the announced player, or none yet

    static void Describe(engine::Schema<FollowPlayer>& s);

protected:
    void OnCreate() override;
    void Update() override;
    void OnDisable() override;

private:
    void PlayerReference(engine::Transform& _playerReference);
};
