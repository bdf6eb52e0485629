#pragma once
// The stored form of one mode's progress: one save slot. Field order is the stored order.

#include "game/flow/LevelData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KESTRELBAY::StrideKit {

struct GameDataRead;

class GameData {
public:
    int retries = 0;
    std::vector<LevelData> levels;
    std::string ModeName;
    std::string createdAt;
    std::string updatedAt;
    int collectedCoins = 0;
    bool isThisModeLocked = false;

    virtual ~GameData() = default;

    // A fresh slot for the named mode, from Game's initial retries, mode status and coin total, with one
    // entry per level of that mode's list (only the lock state taken over).
    static GameData Create(const std::string& modeName);
    // The same with the lock state given: a card creates its slot with its own lock state, whatever
    // slot was loaded last.
    static GameData Create(const std::string& modeName, bool locked);

    // Sums over `levels`, kept within the 32-bit range.
    virtual int TotalStars() const;
    virtual int TotalCoins() const;

    // Compact JSON text, keys in the stored order.
    virtual std::string ToJson() const;
    // Nothing when the text is not a slot; ReadJson says why.
    static std::optional<GameData> FromJson(std::string_view text);
    static GameDataRead ReadJson(std::string_view text);

    bool SameValues(const GameData& other) const;
};

// What reading a slot gave: a record, or nothing and why.
struct GameDataRead {
    std::optional<GameData> data;
    std::string error;  // empty when data is set
};

}  // namespace KESTRELBAY::StrideKit
