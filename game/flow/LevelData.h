#pragma once
// The stored form of one level's progress. Its field order is the stored order.

#include <memory>
#include <vector>

namespace KESTRELBAY::StrideKit {

// Every star array of a level, its save record and the level score has this many entries.
inline constexpr int k_starsPerLevel = 3;

// Star flags, shared by reference: a level, the record made from it and the level score hold one array.
using StarFlags = std::shared_ptr<std::vector<bool>>;
StarFlags NewStars();

class LevelData {
public:
    bool locked = false;
    int coins = 0;
    float time = 0;  // best time in seconds, 0 = none
    StarFlags stars = NewStars();

    virtual ~LevelData() = default;

    // The number of true entries of `stars`.
    int CollectedStars() const;

    // Same values (the time bit for bit, the stars by content).
    bool SameValues(const LevelData& other) const;
};

}  // namespace KESTRELBAY::StrideKit
