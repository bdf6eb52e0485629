/*
 * Builds float-to-text and text-to-float conversion on the C library's snprintf, strtof and
 * strtod, and picks at compile time between that and the standard library's own conversion.
 * Writing goes through Format, which gets a digit string and exponent from Shortest, lays them out
 * and hands the text to Emit. Shortest works by trial: it rounds to one digit, parses the result,
 * compares it with the value and adds a digit until they match. Reading goes through Parse, which
 * finds the end of the number itself and gives the C library just that stretch. No state is kept
 * between calls.
 */
#include "engine/core/FloatChars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <version>

namespace engine {

namespace detail {

namespace {

// What differs between the two types. A float is parsed with strtof rather than with strtod and a
// cast, because rounding first to double and then to float can land on a neighbouring float.
template <class F>
struct Traits;
template <>
struct Traits<float> {
    static constexpr int k_maxDigits = 9;  // enough for any float to read back
    static float Parse(const char* text) { return std::strtof(text, nullptr); }
};
template <>
struct Traits<double> {
    // Enough for any double to read back, so the search in Shortest has a match by this length at
    // the latest.
    static constexpr int k_maxDigits = 17;
    static double Parse(const char* text) { return std::strtod(text, nullptr); }
};

// digits[0].digits[1..count) x 10^exponent
struct Decimal {
    char digits[24] = {};
    int count = 0;
    int exponent = 0;
};

// `value` (finite, positive) correctly rounded to `count` significant digits: printf rounds exactly.
void Round(double value, int count, Decimal& d) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, value);
    d.count = 0;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d.digits[d.count++] = *p;
    // atoi takes the sign and the leading zeros that printf writes: "e-05" gives -5.
    d.exponent = *p ? std::atoi(p + 1) : 0;
}

// Spells the digits as a C number and parses it in F's own precision: digits 123 with exponent 5
// become "1.23e5".
template <class F>
F ReadBack(const Decimal& d) {
    char text[48];
    int n = 0;
    text[n++] = d.digits[0];
    if (d.count > 1) {
        text[n++] = '.';
        std::memcpy(text + n, d.digits + 1, static_cast<size_t>(d.count - 1));
        n += d.count - 1;
    }
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "e%d", d.exponent);
    return Traits<F>::Parse(text);
}

// The next decimal of the same length above `d`.
void StepUp(Decimal& d) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    // Where the carry stops, that digit goes up: 199 becomes 200. If every digit was a nine, 999
    // has turned into 000 and becomes 100 with the exponent one higher.
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits[0] = '1';
        ++d.exponent;
    }
}

// The fewest digits that read back as `value` (finite, positive); of those, the closest to it.
template <class F>
Decimal Shortest(F value) {
    Decimal d;
    // 0.1f widened to double is slightly above 0.1, yet its one-digit rounding 1e-1 reads back as
    // the same float, so the search ends at count 1. A candidate too large for F reads back as
    // infinity, equals no finite value, and the search goes on with more digits.
    for (int count = 1; count <= Traits<F>::k_maxDigits; ++count) {
        Round(static_cast<double>(value), count, d);
        const F back = ReadBack<F>(d);
        if (back == value) break;
        // At a power of two the gap below is half the gap above, so the nearest decimal may miss below
        // while the one above it still reads back.
        if (back < value) {
            Decimal up = d;
            StepUp(up);
            if (ReadBack<F>(up) == value) {
                d = up;
                break;
            }
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

// All or nothing: when the text does not fit, the buffer is left untouched and the result points
// at `last`. No terminating NUL is written.
std::to_chars_result Emit(char* first, char* last, const char* text, size_t n) {
    if (n > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, text, n);
    return {first + n, std::errc{}};
}

// Fixed or scientific notation, whichever is shorter (fixed on a tie), as printf would write them.
template <class F>
std::to_chars_result Format(char* first, char* last, F value) {
    if (std::isnan(value)) return std::signbit(value) ? Emit(first, last, "-nan", 4) : Emit(first, last, "nan", 3);
    if (std::isinf(value)) return std::signbit(value) ? Emit(first, last, "-inf", 4) : Emit(first, last, "inf", 3);
    // Scientific text takes at most 23 characters (17 digits, point, 'e', sign, three exponent
    // digits), and fixed text is used only when it is no longer, so 64 leaves room for the sign
    // and snprintf's NUL.
    char text[64];
    size_t n = 0;
    if (std::signbit(value)) text[n++] = '-';
    const F magnitude = std::fabs(value);
    // Shortest needs a positive value, so zero is answered here; negative zero keeps its sign as
    // "-0".
    if (magnitude == 0) {
        text[n++] = '0';
        return Emit(first, last, text, n);
    }
    const Decimal d = Shortest(magnitude);
    const int e = d.exponent;
    const int absE = e < 0 ? -e : e;
    // Digits, a point if there is more than one digit, 'e' with its sign, and two or three
    // exponent digits.
    const int sciLength = d.count + (d.count > 1 ? 1 : 0) + 2 + (absE >= 100 ? 3 : 2);
    // The three cases match the three fixed layouts below. 123000 is 123 with e = 5: 6 characters
    // against 8 for "1.23e+05", so fixed. 100000 needs 6 against 5, so "1e+05". 0.001 is 5 either
    // way and stays fixed.
    const int fixedLength = e >= d.count - 1 ? e + 1 : (e >= 0 ? d.count + 1 : 1 - e + d.count);
    if (fixedLength <= sciLength) {
        if (e >= d.count - 1) {
            // A whole number: its exact value, which the shortest digits padded with zeros need not be.
            n += static_cast<size_t>(
                std::snprintf(text + n, sizeof text - n, "%.0f", static_cast<double>(magnitude)));
        } else if (e >= 0) {
            for (int i = 0; i < d.count; ++i) {
                text[n++] = d.digits[i];
                // 12.5 is 125 with e = 1, so the point follows the second digit. Here e is below
                // the last index, so a digit always comes after the point.
                if (i == e) text[n++] = '.';
            }
        } else {
            text[n++] = '0';
            text[n++] = '.';
            // 0.00125 has e = -3, which puts two zeros between the point and the digits.
            for (int i = 0; i < -e - 1; ++i) text[n++] = '0';
            for (int i = 0; i < d.count; ++i) text[n++] = d.digits[i];
        }
    } else {
        text[n++] = d.digits[0];
        if (d.count > 1) {
            text[n++] = '.';
            for (int i = 1; i < d.count; ++i) text[n++] = d.digits[i];
        }
        n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, "e%c%02d", e < 0 ? '-' : '+', absE));
    }
    return Emit(first, last, text, n);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` must be lower case, since only the text is folded. The end is checked before each
// character is read, because the input need not be terminated.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p >= last || Lower(*p) != *word) return false;
    return true;
}

template <class F>
std::from_chars_result Parse(const char* first, const char* last, F& value) {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    if (StartsWithWord(p, last, "inf")) {
        p += StartsWithWord(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return {p, std::errc{}};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // A payload such as "nan(123)" is consumed only when its bracket closes; otherwise the
        // match ends right after "nan".
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (IsDigit(*q) || (Lower(*q) >= 'a' && Lower(*q) <= 'z') || *q == '_')) ++q;
            if (q < last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();
        return {p, std::errc{}};
    }
    // digits [. digits] [e [sign] digits], at least one digit before the exponent
    bool nonZero = false;
    size_t digits = 0;
    for (; p < last && IsDigit(*p); ++p, ++digits) nonZero |= *p != '0';
    // "5." and ".5" both count as numbers, but a lone "." leaves `digits` at zero and is refused
    // below.
    if (p < last && *p == '.') {
        const char* q = p + 1;
        for (; q < last && IsDigit(*q); ++q, ++digits) nonZero |= *q != '0';
        if (digits > 0) p = q;
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    // The exponent is taken only if it has a digit: "1e+" reads as 1 and the result points at the
    // 'e'.
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && IsDigit(*q)) {
            while (q < last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    // The C library reads the matched text exactly (correctly rounded); it needs it terminated.
    const size_t length = static_cast<size_t>(p - first);
    // Copying just the matched text also keeps strtof and strtod from reading further by their
    // wider grammar: "0x10" is cut to "0" here. Text of up to 63 characters avoids the string.
    char small[64];
    std::string large;
    const char* text = small;
    if (length < sizeof small) {
        std::memcpy(small, first, length);
        small[length] = '\0';
    } else {
        large.assign(first, length);
        text = large.c_str();
    }
    const F result = Traits<F>::Parse(text);
    // Infinity here means overflow, as the word "inf" has already returned. Zero from a nonzero
    // digit means underflow: "1e-400" is an error while "0e5" is a plain zero. `value` is not
    // written, but the pointer is past the number.
    if (std::isinf(result) || (result == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = result;
    return {p, std::errc{}};
}

}  // namespace

std::to_chars_result PortableFloatToChars(char* first, char* last, float value) { return Format(first, last, value); }
std::to_chars_result PortableFloatToChars(char* first, char* last, double value) { return Format(first, last, value); }
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

}  // namespace detail

#if defined(__cpp_lib_to_chars)
// These overloads are compiled when <version> announces the library's floating-point conversions;
// the #else branch forwards to the portable ones.
std::to_chars_result FloatToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result FloatToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
#else
std::to_chars_result FloatToChars(char* first, char* last, float value) {
    return detail::PortableFloatToChars(first, last, value);
}
std::to_chars_result FloatToChars(char* first, char* last, double value) {
    return detail::PortableFloatToChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return detail::PortableFloatFromChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return detail::PortableFloatFromChars(first, last, value);
}
#endif

}  // namespace engine
