#pragma once
// Floats the rigid body it sits on: inside a trigger tagged "Volume/Water", a body whose position is
// below the water's top is pushed up by `force` times its depth, the depth counted up to one unit.
//
//   {"type": "Buoyancy", "force": 10}   next to a Rigidbody

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace KESTRELBAY::StrideKit {

class Buoyancy : public engine::Component {
public:
    float force = 10;

    static void Describe(engine::Schema<Buoyancy>& s);

    void OnTriggerStay(engine::Collider& other) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Rigidbody> m_rigidbody;
};

}  // namespace KESTRELBAY::StrideKit
