#pragma once
// Float <-> text for everything the game writes and reads back (traces, reports, saves, preferences):
// the shortest text that reads back as the same value ("0.1", "1e+20", "123000"), exactly as
// std::to_chars and std::from_chars without a format. Where the standard library has no floating-point
// <charconv> (libc++ 13, the browser build's), a portable implementation prints the same characters, so
// every build writes identical files.

#include <charconv>

namespace engine {

std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
// Reads a decimal number, "inf", "infinity" or "nan" (any case), with an optional '-' and no leading
// blanks or '+'; ptr ends at the first character that is not part of it. On an error `value` is unchanged.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

namespace detail {
// The portable implementation, on every build, so that tests can hold it against the library's.
std::to_chars_result PortableFloatToChars(char* first, char* last, float value);
std::to_chars_result PortableFloatToChars(char* first, char* last, double value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value);
}  // namespace detail

}  // namespace engine
