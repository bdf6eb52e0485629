/*
 * Creates, counts and compares the star flags and values of a level's progress record.
 */
#include "game/flow/LevelData.h"

#include <cstring>

namespace KESTRELBAY::StrideKit {

StarFlags NewStars() { return std::make_shared<std::vector<bool>>(k_starsPerLevel, false); }

int LevelData::CollectedStars() const {
    int n = 0;
    if (stars)
        for (bool s : *stars) n += s ? 1 : 0;
    return n;
}

bool LevelData::SameValues(const LevelData& other) const {
    const std::vector<bool> none;
    const auto& a = stars ? *stars : none;
    const auto& b = other.stars ? *other.stars : none;
    return locked == other.locked && coins == other.coins && std::memcmp(&time, &other.time, sizeof time) == 0 &&
           a == b;
}

}  // namespace KESTRELBAY::StrideKit
