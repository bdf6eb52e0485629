#pragma once
// A volume that kills the player outright on entry (a pit, deep water), whatever its health.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class KillZone : public engine::Component {
public:
    static constexpr float k_shakeIntensity = 6.0f;
    static constexpr float k_shakeTime = 0.3f;

    static void Describe(engine::Schema<KillZone>& s);

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Collider> m_collider;
};

}  // namespace KESTRELBAY::StrideKit
