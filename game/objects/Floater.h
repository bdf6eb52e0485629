#pragma once
// Bobs its object along its own up axis: after every frame's updates it moves by
// amplitude × sin(time × speed) × Δt, a bob of about amplitude ÷ speed.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace KESTRELBAY::StrideKit {

class Floater : public engine::Component {
public:
    float speed = 2;  // rad/s
    float amplitude = 0.5f;

    static void Describe(engine::Schema<Floater>& s);

protected:
    void LateUpdate() override;
};

}  // namespace KESTRELBAY::StrideKit
