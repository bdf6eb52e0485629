/*
 * Adds up a slot's stars and coins, compares slots value by value, and leaves the JSON form to
 * WriteGameDataJson and ReadGameDataJson.
 */
#include "game/flow/GameData.h"

#include "game/flow/GameDataJson.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace KESTRELBAY::StrideKit {

namespace {

// The sums run in 64 bits and are narrowed only here: two levels of 2000000000 coins give
// 2147483647 instead of overflowing.
int Clamped(std::int64_t sum) {
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int GameData::TotalStars() const {
    std::int64_t sum = 0;
    for (const LevelData& level : levels) sum += level.CollectedStars();
    return Clamped(sum);
}

int GameData::TotalCoins() const {
    std::int64_t sum = 0;
    for (const LevelData& level : levels) sum += level.coins;
    return Clamped(sum);
}

std::string GameData::ToJson() const { return WriteGameDataJson(*this); }

std::optional<GameData> GameData::FromJson(std::string_view text) { return ReadGameDataJson(text).data; }

GameDataRead GameData::ReadJson(std::string_view text) { return ReadGameDataJson(text); }

bool GameData::SameValues(const GameData& other) const {
    if (retries != other.retries || ModeName != other.ModeName || createdAt != other.createdAt ||
        updatedAt != other.updatedAt || collectedCoins != other.collectedCoins ||
        isThisModeLocked != other.isThisModeLocked || levels.size() != other.levels.size())
        return false;
    // The sizes were found equal above, so i is a valid index in both lists.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (!levels[i].SameValues(other.levels[i])) return false;
    return true;
}

}  // namespace KESTRELBAY::StrideKit
