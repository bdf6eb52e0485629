#pragma once
// UTF-8 checks for text that comes from or goes to save slots.

#include <string>
#include <string_view>

namespace KESTRELBAY::StrideKit {

// Well-formed UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::string_view text);
// `text` with every ill-formed sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);
// For messages: printable ASCII kept, everything else as \xNN, cut to `limit` bytes with "...".
std::string Printable(std::string_view text, std::size_t limit = 80);

}  // namespace KESTRELBAY::StrideKit
