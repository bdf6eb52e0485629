#pragma once
// A lifting field: while the player is inside, it gains `force` units/s per second along the field's up
// axis (a grounded player first loses its vertical speed, so it lifts off instead of fighting the ground).
//
//   {"type": "GravityField", "force": 75}   with a collider, made a trigger at start

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class GravityField : public engine::Component {
public:
    float force = 75;

    static void Describe(engine::Schema<GravityField>& s);

    void OnTriggerStay(engine::Collider& other) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
