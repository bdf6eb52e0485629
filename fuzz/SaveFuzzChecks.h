#pragma once
// What every input to a save reader must satisfy, shared by the fuzz targets and by the test that
// replays their corpus: it reads as a record (and then writes and reads back the same) or as none
// with a reason. Returns what went wrong, empty when nothing did.

#include "game/flow/GameDataJson.h"
#include "game/flow/NrbfFormat.h"

#include <string>
#include <string_view>

namespace save_fuzz {

inline std::string CheckRead(const KESTRELBAY::StrideKit::GameDataRead& read,
                             KESTRELBAY::StrideKit::GameDataRead (*reader)(std::string_view),
                             std::string (*writer)(const KESTRELBAY::StrideKit::GameData&)) {
    if (!read.data) return read.error.empty() ? "read as none without a reason" : "";
    if (!read.error.empty()) return "read as a record with a reason: " + read.error;
    for (const auto& level : read.data->levels)
        if (!level.stars || level.stars->size() != static_cast<std::size_t>(KESTRELBAY::StrideKit::k_starsPerLevel))
            return "a level without three star flags";
    const std::string written = writer(*read.data);
    KESTRELBAY::StrideKit::GameDataRead again = reader(written);
    if (!again.data) return "the record it read does not read back: " + again.error;
    if (!again.data->SameValues(*read.data)) return "the record it read reads back different";
    if (writer(*again.data) != written) return "writing the record again gives other bytes";
    return "";
}

inline std::string CheckNrbf(std::string_view input) {
    using namespace KESTRELBAY::StrideKit;
    return CheckRead(ReadGameDataNrbf(input), &ReadGameDataNrbf, &WriteGameDataNrbf);
}

inline std::string CheckJson(std::string_view input) {
    using namespace KESTRELBAY::StrideKit;
    return CheckRead(ReadGameDataJson(input), &ReadGameDataJson, &WriteGameDataJson);
}

}  // namespace save_fuzz
