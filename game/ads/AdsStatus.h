/*
 * Names the banner actions a DisplayAds can be authored with and pairs each value with its text
 * name through an EnumTraits specialisation.
 */
#pragma once
// What a DisplayAds does when its panel starts. Values 5 to 9 are unused; unlisted values do nothing.

#include <utility>
#include <vector>

namespace engine {
template <class E>
struct EnumTraits;
}

enum class AdsStatus : int {
    NONE = 0,
    SHOW_BANNER_ATSTART = 1,
    HIDE_BANNER_ATSTART = 2,
    SHOW_BANNER_ATSTART_TOP = 3,
    HIDE_BANNER_ATSTART_TOP = 4,
    HIDE_ALL = 10,
};

template <>
struct engine::EnumTraits<AdsStatus> {
    static const std::vector<std::pair<const char*, AdsStatus>>& entries() {
        // Built on the first call and kept, so the returned reference stays valid. Nothing ties
        // the table to the enum: a new value needs its own row.
        static const std::vector<std::pair<const char*, AdsStatus>> e = {
            {"NONE", AdsStatus::NONE},
            {"SHOW_BANNER_ATSTART", AdsStatus::SHOW_BANNER_ATSTART},
            {"HIDE_BANNER_ATSTART", AdsStatus::HIDE_BANNER_ATSTART},
            {"SHOW_BANNER_ATSTART_TOP", AdsStatus::SHOW_BANNER_ATSTART_TOP},
            {"HIDE_BANNER_ATSTART_TOP", AdsStatus::HIDE_BANNER_ATSTART_TOP},
            {"HIDE_ALL", AdsStatus::HIDE_ALL},
        };
        return e;
    }
};
