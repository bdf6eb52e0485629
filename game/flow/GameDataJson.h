#pragma once
// The JSON text form of a save slot (files of the JSON form and values of the preference form):
// one compact object, keys in the stored order, floats that read back to the same 32-bit value.
// Reading takes keys by name; a missing key leaves the field at its default, an unknown one is
// ignored, and a key of the wrong type makes the whole text unreadable.

#include "game/flow/GameData.h"

#include <string>
#include <string_view>

namespace KESTRELBAY::StrideKit {

std::string WriteGameDataJson(const GameData& data);
GameDataRead ReadGameDataJson(std::string_view text);

}  // namespace KESTRELBAY::StrideKit
