#pragma once
// Tilts a part of the model sideways into turns, while the stick and the actual direction of travel
// disagree, and straightens it again with the same smoothing.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace KESTRELBAY::StrideKit {

class Player;

class PlayerLean : public engine::Component {
public:
    engine::Ref<engine::Transform> target;  // the model part that tilts
    float maxTiltAngle = 15.f;
    float tiltSmoothTime = 0.2f;

    static void Describe(engine::Schema<PlayerLean>& s);

    virtual bool CanLean();

protected:
    void OnCreate() override;
    void LateUpdate() override;

    engine::Ref<Player> m_player;
    float m_velocity = 0.f;
};

}  // namespace KESTRELBAY::StrideKit
