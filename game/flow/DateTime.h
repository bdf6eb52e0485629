#pragma once
// Date-time text of the save slots: one fixed, culture-independent general form,
// "MM/dd/yyyy HH:mm:ss" (month, day, four-digit year, 24-hour time), in UTC. The zero value is
// 01/01/0001 00:00:00.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace KESTRELBAY::StrideKit {

class DateTime {
public:
    DateTime() = default;
    explicit DateTime(std::chrono::sys_seconds time) : m_time(time) {}

    static DateTime UtcNow();
    // The text form above; anything else (other separators, out-of-range fields, years before 1 or
    // after 9999, trailing characters) gives nothing.
    static std::optional<DateTime> Parse(std::string_view text);
    std::string ToText() const;

    std::chrono::sys_seconds time() const { return m_time; }
    bool operator==(const DateTime&) const = default;

private:
    static constexpr std::chrono::sys_seconds k_zero{std::chrono::sys_days{std::chrono::year{1} / 1 / 1}};
    std::chrono::sys_seconds m_time = k_zero;
};

}  // namespace KESTRELBAY::StrideKit
