#pragma once
// A platform that flips over each time the player jumps: to 180 degrees about its local Z axis, then
// back, each flip taking rotationDuration seconds. A jump during a flip turns it back from wherever it is.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"

namespace KESTRELBAY::StrideKit {

class GridPlatform : public engine::Component {
public:
    engine::Ref<engine::Transform> platform;  // the part that flips
    float rotationDuration = 0.5f;

    static void Describe(engine::Schema<GridPlatform>& s);

    virtual void Move();

protected:
    void Start() override;

private:
    engine::Sequence MoveRoutine();

    bool m_clockwise = true;
    engine::SequenceId m_routine = 0;
};

}  // namespace KESTRELBAY::StrideKit
