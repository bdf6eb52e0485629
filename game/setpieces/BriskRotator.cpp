/*
 * Adds the same rotation at each physics step, with no scaling by time.
 */
#include "game/setpieces/BriskRotator.h"

#include "engine/assets/Schema.h"

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace QVS::BRISKSET {

void Rotator::Describe(engine::Schema<Rotator>& s) {
    s.Field("direction", &Rotator::direction);
    s.Field("localAxis", &Rotator::localAxis);
}

void Rotator::FixedUpdate() {
    engine::Transform& t = transform();
    // For world axes the step is multiplied on the left, and normalizing stops rounding errors
    // from building up.
    if (localAxis) t.Rotate(direction);
    else t.SetRotation(engine::Quaternion::Normalize(engine::Quaternion::Euler(direction) * t.rotation()));
}

}  // namespace QVS::BRISKSET
