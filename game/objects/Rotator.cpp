#include "game/objects/Rotator.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"

namespace KESTRELBAY::StrideKit {

void Rotator::Describe(engine::Schema<Rotator>& s) {
    s.Field("space", &Rotator::space);
    s.Field("eulers", &Rotator::eulers);
}

void Rotator::LateUpdate() {
    const engine::Vector3 step = eulers * engine::Time::deltaTime();
    if (space == Space::Self) transform().Rotate(step);
    else transform().SetRotation(engine::Quaternion::Euler(step) * transform().rotation());
}

}  // namespace KESTRELBAY::StrideKit
