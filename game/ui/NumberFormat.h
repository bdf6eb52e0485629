#pragma once
// Number formats of the UI texts: "0" writes the plain number, "00" pads it to at least two digits,
// "000" to three (7 in "000" is 007; 1234 stays 1234).

#include <string>
#include <string_view>

namespace KESTRELBAY::StrideKit {

std::string FormatNumber(long long value, std::string_view format);

}  // namespace KESTRELBAY::StrideKit
