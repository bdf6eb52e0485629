#pragma once
// Knock-back direction passed with damage: UP knocks the player along world +X and up, every other value
// backwards and up.

#include "engine/assets/SchemaFwd.h"

#include <utility>
#include <vector>

namespace KESTRELBAY::StrideKit {
enum class HurtDirection { NONE = 0, LEFT = 1, RIGHT = 2, UP = 3 };
}

template <>
struct engine::EnumTraits<KESTRELBAY::StrideKit::HurtDirection> {
    static const std::vector<std::pair<const char*, KESTRELBAY::StrideKit::HurtDirection>>& entries() {
        using H = KESTRELBAY::StrideKit::HurtDirection;
        static const std::vector<std::pair<const char*, H>> e = {
            {"NONE", H::NONE}, {"LEFT", H::LEFT}, {"RIGHT", H::RIGHT}, {"UP", H::UP}};
        return e;
    }
};
