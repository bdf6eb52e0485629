#pragma once
// A platform that shakes and drops when stood on: after fallDelay seconds (shaking in the second half)
// it falls at a constant speed with its collider turned into a trigger, and, with autoReset, returns to
// its start resetDelay seconds after it began to fall. Tagged "Platform", so whoever stands on it rides.

#include "game/entity/IEntityContact.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"

namespace KESTRELBAY::StrideKit {

class FallingPlatform : public engine::Component, public IEntityContact {
public:
    bool autoReset = true;
    float fallDelay = 2;     // seconds from being stepped on to falling
    float resetDelay = 5;    // seconds from starting to fall to returning
    float fallGravity = 40;  // constant downward speed
    bool shake = true;       // during the second half of the delay
    float speed = 45;        // angular frequency of the shake, rad/s
    float height = 0.1f;     // amplitude of the shake

    static void Describe(engine::Schema<FallingPlatform>& s);

    bool activated() const { return m_activated; }
    bool falling() const { return m_falling; }

    void OnEntityContact(Entity<void>& entity) override;
    virtual void Fall();
    virtual void Restart();

protected:
    void Start() override;
    void Update() override;

private:
    engine::Sequence Routine();

    engine::Ref<engine::Collider> m_collider;
    engine::Vector3 m_initialPosition;
    bool m_activated = false;
    bool m_falling = false;
    engine::SequenceId m_routine = 0;
};

}  // namespace KESTRELBAY::StrideKit
