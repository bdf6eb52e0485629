#pragma once
// The run-time descriptor of one level: authored as part of a mode's level list, then updated with
// the progress of the loaded slot and of every run.

#include "game/flow/LevelData.h"

#include "engine/assets/Schema.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

#include <string>
#include <vector>

namespace KESTRELBAY::StrideKit {

class GameLevel {
public:
    static constexpr int StarsPerLevel = k_starsPerLevel;

    bool locked = false;        // authored initial state, later taken from the save slot
    std::string scene;          // the scene the level card loads
    std::string name;           // title on the level card
    int LevelNumber = 0;        // equal to the level's position in its mode's list
    engine::Ref<engine::Texture> image;
    int coins = 0;              // best coins of one run
    float time = 0;             // best completion time in seconds, 0 = none yet
    StarFlags stars = NewStars();

    static void Describe(engine::Schema<GameLevel>& s) {
        s.Field("locked", &GameLevel::locked);
        s.Field("scene", &GameLevel::scene);
        s.Field("name", &GameLevel::name);
        s.Field("LevelNumber", &GameLevel::LevelNumber);
        s.Field("image", &GameLevel::image);
        s.Field("coins", &GameLevel::coins);
        s.Field("time", &GameLevel::time);
        s.Field("stars", &GameLevel::stars);
    }

    virtual ~GameLevel() = default;

    // Takes over `data`'s values; the star array becomes the same array, not a copy.
    virtual void LoadState(const LevelData& data);
    // A new record with this level's values and the same star array.
    virtual LevelData ToData() const;

    // "M:SS": whole minutes, then whole seconds of the remainder. 65.7 gives 1:05.
    static std::string FormattedTime(float time);
};

}  // namespace KESTRELBAY::StrideKit

// Star flags are authored as a list of three true/false.
template <>
struct engine::FieldCodec<KESTRELBAY::StrideKit::StarFlags> {
    static void Read(KESTRELBAY::StrideKit::StarFlags& out, const nlohmann::json& v, LoadContext& ctx) {
        if (!v.is_array()) {
            ctx.Error("expected an array of true/false, found " + detail::JsonTypeName(v));
            return;
        }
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
        flags->resize(static_cast<size_t>(KESTRELBAY::StrideKit::k_starsPerLevel), false);
        out = std::move(flags);
    }
};
