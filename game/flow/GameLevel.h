#pragma once
// The run-time descriptor of one level: authored as part of a mode's level list, then updated with
// the progress of the loaded slot and of every run.

#include "game/flow/LevelData.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

#include <nlohmann/json_fwd.hpp>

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

    static void Describe(engine::Schema<GameLevel>& s);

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
    static void Read(KESTRELBAY::StrideKit::StarFlags& out, const nlohmann::json& v, LoadContext& ctx);
};
