#pragma once
// A zone that changes how an entity (player or enemy) moves while it is inside: mud, ice, shallow water.
// On entry the entity's velocity is scaled once by velocityConversion and its five movement multipliers
// are set to this zone's; on leaving they go back to 1. Multipliers are not stacked: leaving any
// effector restores all five, even inside another one.
//
//   {"type": "EntityVolumeEffector", "velocityConversion": 0.5, "topSpeedMultiplier": 0.4}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class EntityVolumeEffector : public engine::Component {
public:
    float velocityConversion = 1;
    float accelerationMultiplier = 1;
    float topSpeedMultiplier = 1;
    float decelerationMultiplier = 1;
    float turningDragMultiplier = 1;
    float gravityMultiplier = 1;

    static void Describe(engine::Schema<EntityVolumeEffector>& s);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
