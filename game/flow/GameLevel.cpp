#include "game/flow/GameLevel.h"

#include <cmath>
#include <cstdio>

namespace KESTRELBAY::StrideKit {

void GameLevel::LoadState(const LevelData& data) {
    locked = data.locked;
    coins = data.coins;
    time = data.time;
    stars = data.stars ? data.stars : NewStars();
}

LevelData GameLevel::ToData() const {
    LevelData data;
    data.locked = locked;
    data.coins = coins;
    data.time = time;
    data.stars = stars;
    return data;
}

std::string GameLevel::FormattedTime(float time) {
    // Times beyond what an int holds (or not finite) are shown as 0:00 rather than as garbage.
    const double t = time;
    if (!std::isfinite(t) || std::fabs(t) > 1e9) return "0:00";
    const long long minutes = static_cast<long long>(std::floor(t / 60.0));
    const long long seconds = static_cast<long long>(std::floor(std::fmod(t, 60.0)));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", minutes, seconds);
    return buffer;
}

}  // namespace KESTRELBAY::StrideKit
