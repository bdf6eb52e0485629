/*
 * Converts between UTC time in whole seconds and the fixed slot text. Parse checks the shape, then
 * the digits, then the ranges, and builds a time only when all pass; ToText splits the time back
 * into the same fields.
 */
#include "game/flow/DateTime.h"

#include <cstdio>

namespace KESTRELBAY::StrideKit {

namespace chr = std::chrono;

// Whole seconds, as the text holds no fraction: the value is equal again after ToText and Parse.
DateTime DateTime::UtcNow() { return DateTime(chr::floor<chr::seconds>(chr::system_clock::now())); }

namespace {

// Exactly `digits` decimal digits at `pos`.
bool Number(std::string_view text, std::size_t pos, std::size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        char c = text[pos + i];
        // No sign or space passes, so " 7" fails where "07" gives 7.
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    // MM/dd/yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    int month, day, year, hour, minute, second;
    if (!Number(text, 0, 2, month) || !Number(text, 3, 2, day) || !Number(text, 6, 4, year) ||
        !Number(text, 11, 2, hour) || !Number(text, 14, 2, minute) || !Number(text, 17, 2, second))
        return std::nullopt;
    if (year < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    chr::year_month_day date{chr::year{year}, chr::month{static_cast<unsigned>(month)},
                             chr::day{static_cast<unsigned>(day)}};
    // Catches what depends on the calendar: month 13 or 02/29/2023 fails, while 02/29/2024 passes.
    if (!date.ok()) return std::nullopt;
    return DateTime(chr::sys_days{date} + chr::hours{hour} + chr::minutes{minute} + chr::seconds{second});
}

std::string DateTime::ToText() const {
    // floor, not a truncating cast, keeps the clock part non-negative before 1970: one second
    // before the epoch gives 12/31/1969 23:59:59.
    const chr::sys_days days = chr::floor<chr::days>(m_time);
    const chr::year_month_day date{days};
    const chr::hh_mm_ss<chr::seconds> clock{m_time - days};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return buffer;
}

}  // namespace KESTRELBAY::StrideKit
