#pragma once
// Spins its object at a constant rate after every frame's updates, about the world axes or its own.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <utility>
#include <vector>

namespace KESTRELBAY::StrideKit {

enum class Space { World = 0, Self = 1 };

class Rotator : public engine::Component {
public:
    Space space = Space::World;
    engine::Vector3 eulers{0, -180, 0};  // degrees per second about each axis

    static void Describe(engine::Schema<Rotator>& s);

protected:
    void LateUpdate() override;

private:
    // A frame's turn, kept while the frame's step stays the same (a fixed frame time makes it constant).
    const engine::Quaternion& Turn(engine::Vector3 step);

    engine::Vector3 m_step;
    engine::Quaternion m_turn = engine::Quaternion::identity();
    bool m_hasTurn = false;
};

}  // namespace KESTRELBAY::StrideKit

template <>
struct engine::EnumTraits<KESTRELBAY::StrideKit::Space> {
    static const std::vector<std::pair<const char*, KESTRELBAY::StrideKit::Space>>& entries() {
        using S = KESTRELBAY::StrideKit::Space;
        static const std::vector<std::pair<const char*, S>> e = {{"World", S::World}, {"Self", S::Self}};
        return e;
    }
};
