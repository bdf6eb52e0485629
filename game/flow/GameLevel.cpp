/*
 * Copies a level's progress between the live GameLevel and its stored LevelData, formats times for
 * display and reads star flags from JSON. Only locked, coins, time and stars travel with a slot;
 * LoadState leaves scene, name, LevelNumber and image as they are.
 */
#include "game/flow/GameLevel.h"

#include "engine/assets/Schema.h"

#include <cmath>
#include <cstdio>

namespace KESTRELBAY::StrideKit {

void GameLevel::LoadState(const LevelData& data) {
    locked = data.locked;
    coins = data.coins;
    time = data.time;
    // A record may come without flags; fresh ones are made so that the level does not end up
    // without any.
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
    // Both parts round down: 125.7 gives 2 minutes and 5 seconds, shown as 2:05.
    const long long minutes = static_cast<long long>(std::floor(t / 60.0));
    const long long seconds = static_cast<long long>(std::floor(std::fmod(t, 60.0)));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", minutes, seconds);
    return buffer;
}

void GameLevel::Describe(engine::Schema<GameLevel>& s) {
    s.Field("locked", &GameLevel::locked);
    s.Field("scene", &GameLevel::scene);
    s.Field("name", &GameLevel::name);
    s.Field("LevelNumber", &GameLevel::LevelNumber);
    s.Field("image", &GameLevel::image);
    s.Field("coins", &GameLevel::coins);
    s.Field("time", &GameLevel::time);
    s.Field("stars", &GameLevel::stars);
}

}  // namespace KESTRELBAY::StrideKit

void engine::FieldCodec<KESTRELBAY::StrideKit::StarFlags>::Read(KESTRELBAY::StrideKit::StarFlags& out,
                                                                const nlohmann::json& v, LoadContext& ctx) {
    if (!v.is_array()) {
        ctx.Error("expected an array of true/false, found " + JsonTypeName(v));
        return;
    }
    // Filled aside and moved into out at the end, so an entry that is not true or false leaves out
    // as it was.
    auto flags = std::make_shared<std::vector<bool>>();
    for (const auto& f : v) {
        if (!f.is_boolean()) {
            ctx.Error("expected an array of true/false");
            return;
        }
        flags->push_back(f.get<bool>());
    }
    // Every level has exactly three stars; the score indexes them without a bound.
    if (flags->size() != static_cast<size_t>(KESTRELBAY::StrideKit::k_starsPerLevel))
        ctx.Error("expected " + std::to_string(KESTRELBAY::StrideKit::k_starsPerLevel) + " true/false flags, found " +
                  std::to_string(flags->size()));
    // A wrong count is reported, yet the flags are still used: true, true becomes true, true,
    // false, and a fourth flag is cut off.
    flags->resize(static_cast<size_t>(KESTRELBAY::StrideKit::k_starsPerLevel), false);
    out = std::move(flags);
}
