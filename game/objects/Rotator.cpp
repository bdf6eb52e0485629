#include "game/objects/Rotator.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cstring>

namespace KESTRELBAY::StrideKit {

void Rotator::Describe(engine::Schema<Rotator>& s) {
    s.Field("space", &Rotator::space);
    s.Field("eulers", &Rotator::eulers);
}

// Compared bit for bit: -0 and +0 turn the same but need not round the same further on.
const engine::Quaternion& Rotator::Turn(engine::Vector3 step) {
    if (!m_hasTurn || std::memcmp(&step, &m_step, sizeof step) != 0) {
        m_step = step;
        m_turn = engine::Quaternion::Euler(step);
        m_hasTurn = true;
    }
    return m_turn;
}

void Rotator::LateUpdate() {
    const engine::Quaternion& turn = Turn(eulers * engine::Time::deltaTime());
    engine::Transform& t = transform();
    if (space == Space::Self) t.SetLocalRotation(t.localRotation() * turn);
    else t.SetRotation(turn * t.rotation());
}

}  // namespace KESTRELBAY::StrideKit
