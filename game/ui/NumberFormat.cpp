#include "game/ui/NumberFormat.h"

#include <algorithm>

namespace KESTRELBAY::StrideKit {

std::string FormatNumber(long long value, std::string_view format) {
    const size_t digits = static_cast<size_t>(std::count(format.begin(), format.end(), '0'));
    const bool negative = value < 0;
    // Through unsigned so the smallest value has a magnitude too.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string s = std::to_string(magnitude);
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return negative ? "-" + s : s;
}

}  // namespace KESTRELBAY::StrideKit
