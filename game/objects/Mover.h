#pragma once
// Slides its object by a fixed offset on command (ApplyOffset) and back (Reset); bound to authored
// events such as a panel's OnActivate.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/math/Vector3.h"

namespace KESTRELBAY::StrideKit {

class Mover : public engine::Component {
public:
    engine::Vector3 offset;   // in the parent's space
    float duration = 0;       // seconds to travel to the offset position
    float resetDuration = 0;  // seconds to travel back

    static void Describe(engine::Schema<Mover>& s);

    // Always from the start position, wherever the object is now.
    virtual void ApplyOffset();
    // From where the object is now back to the start.
    virtual void Reset();
    virtual engine::Sequence ApplyOffsetRoutine(engine::Vector3 from, engine::Vector3 to, float duration);

protected:
    void Start() override;

private:
    engine::Vector3 m_initialPosition;
    engine::SequenceId m_routine = 0;
};

}  // namespace KESTRELBAY::StrideKit
