#pragma once
// The kinds of tutorial zone: which move the hint in front of the player teaches.

#include "engine/assets/SchemaFwd.h"

#include <utility>
#include <vector>

enum class TriggerTypes { NONE = 0, JUMP = 1, SPIN = 2, CRAWL = 3 };

template <>
struct engine::EnumTraits<TriggerTypes> {
    static const std::vector<std::pair<const char*, TriggerTypes>>& entries() {
        static const std::vector<std::pair<const char*, TriggerTypes>> e = {
            {"NONE", TriggerTypes::NONE}, {"JUMP", TriggerTypes::JUMP}, {"SPIN", TriggerTypes::SPIN}, {"CRAWL", TriggerTypes::CRAWL}};
        return e;
    }
};
