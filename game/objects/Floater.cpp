/*
 * Adds a small sine-shaped step to the position each frame and stores no rest position, so
 * movement from elsewhere is kept.
 */
#include "game/objects/Floater.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"

#include <cmath>

namespace KESTRELBAY::StrideKit {

void Floater::Describe(engine::Schema<Floater>& s) {
    s.Field("speed", &Floater::speed);
    s.Field("amplitude", &Floater::amplitude);
}

void Floater::LateUpdate() {
    transform().Translate(transform().up() * (amplitude * std::sin(engine::Time::time() * speed) * engine::Time::deltaTime()));
}

}  // namespace KESTRELBAY::StrideKit
