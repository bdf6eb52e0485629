/*
 * Checks the engine's own conversion between floating-point numbers and text. A table of examples
 * fixes the format, and where the standard library has floating-point conversion, large sets of
 * bit patterns are printed by both and compared. Portable calls the engine's code directly, Chosen
 * goes through FloatToChars, and Library calls std::to_chars. Reading is compared with
 * std::from_chars in the same way, and the last test feeds printed floats back through the
 * portable reader. The random generators have fixed seeds, so a failure can be repeated.
 */
#include "engine/core/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <version>

using namespace engine;

namespace {

// The buffer has ample room: the shortest text of a double takes at most 24 characters, as in
// -2.2250738585072014e-308. The string is built from the returned end pointer, not from a
// terminating zero.
template <class F>
std::string Portable(F v) {
    char buffer[64];
    auto r = detail::PortableFloatToChars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

// Held to the same expected texts as Portable, so a caller of FloatToChars sees one format.
template <class F>
std::string Chosen(F v) {
    char buffer[64];
    auto r = FloatToChars(buffer, buffer + sizeof buffer, v);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buffer, r.ptr);
}

#if defined(__cpp_lib_to_chars)
template <class F>
std::string Library(F v) {
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Every float whose text differs between the portable code and the library, up to a few, for the message.
template <class F, class Bits>
void ExpectSameText(const std::vector<Bits>& patterns) {
    // Two counters, because messages stop after five while the total goes on counting for the
    // check at the end.
    int shown = 0, differing = 0;
    for (Bits b : patterns) {
        // Working from bits rather than values lets the message name the exact number, and keeps
        // -0 apart from 0.
        const F v = std::bit_cast<F>(b);
        const std::string ours = Portable(v), theirs = Library(v);
        if (ours == theirs) continue;
        ++differing;
        if (shown++ < 5) ADD_FAILURE() << "bits " << std::hex << b << ": portable " << ours << ", library " << theirs;
    }
    EXPECT_EQ(differing, 0) << "of " << patterns.size();
}
#endif

TEST(FloatChars, ShortestTextInTheNotationThatIsShorter) {
    // The value is stored as a double for both types; isFloat says whether it is narrowed before
    // printing.
    struct Case {
        double value;
        bool isFloat;
        const char* text;
    };
    // The shorter notation wins: 1e20 would take 21 characters in fixed notation against 5, and
    // 0.00001 takes 7 against 5. A tie goes to fixed, as with 0.001 and 1e-03. 2^60 stays fixed
    // because its 19 digits are shorter than the 21 characters of 1.152921504606847e+18.
    const Case cases[] = {
        {0.1, true, "0.1"},
        {0.1, false, "0.1"},
        {1.0 / 3.0, false, "0.3333333333333333"},
        {1.0f / 3.0f, true, "0.33333334"},
        {-0.0, true, "-0"},
        {0.0, false, "0"},
        {123000.0, true, "123000"},  // fixed wins the tie-free case...
        {1e20, false, "1e+20"},      // ...and scientific where it is shorter
        {1e-5, false, "1e-05"},      // at least two exponent digits, as printf writes them
        {0.001, false, "0.001"},
        {1.5e-7, true, "1.5e-07"},
        {-2.5, false, "-2.5"},
        {1e100, false, "1e+100"},
        {5e-324, false, "5e-324"},
        {3.4028234663852886e38, true, "3.4028235e+38"},
        // whole numbers in fixed notation are printed exactly, not as the shortest digits padded with zeros
        {1152921504606846976.0, false, "1152921504606846976"},
        {1099511627776.0, true, "1099511627776"},
        {std::numeric_limits<double>::infinity(), false, "inf"},
        {-std::numeric_limits<double>::infinity(), true, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), false, "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), true, "-nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Narrowing comes first because the shortest digits depend on the type: one third needs 8
        // digits as a float and 16 as a double.
        if (c.isFloat) {
            EXPECT_EQ(Portable(static_cast<float>(c.value)), c.text);
            EXPECT_EQ(Chosen(static_cast<float>(c.value)), c.text);
        } else {
            EXPECT_EQ(Portable(c.value), c.text);
            EXPECT_EQ(Chosen(c.value), c.text);
        }
    }
}

TEST(FloatChars, TooSmallABufferIsRefused) {
    // Four characters are too few for 0.125 (5) and -1e+300 (7) but enough for 2.5 (3). On refusal
    // the returned pointer is the end of the buffer, as with std::to_chars.
    char buffer[4];
    // A braced list needs a single element type, so this also requires both functions to return
    // the same result type.
    for (auto r : {detail::PortableFloatToChars(buffer, buffer + 4, 0.125f), FloatToChars(buffer, buffer + 4, 0.125f),
                   detail::PortableFloatToChars(buffer, buffer + 4, -1e300), FloatToChars(buffer, buffer + 4, -1e300)}) {
        EXPECT_EQ(r.ec, std::errc::value_too_large);
        EXPECT_EQ(r.ptr, buffer + 4);
    }
    auto fits = detail::PortableFloatToChars(buffer, buffer + 4, 2.5f);
    EXPECT_EQ(fits.ec, std::errc());
    EXPECT_EQ(std::string(buffer, fits.ptr), "2.5");
}

#if defined(__cpp_lib_to_chars)
// The browser build prints with the portable code; the files it writes must match the desktop's byte for byte.
TEST(FloatChars, PortableTextMatchesTheLibraryForFloats) {
    // Finite numbers only: the exponent field stops at 254 because 255 marks infinities and NaNs.
    // Field 0 brings in zero and the subnormals.
    std::vector<uint32_t> patterns;
    // Both sides of every power of two (where the gap below halves), and the ends of the range.
    for (uint32_t exponent = 0; exponent < 255; ++exponent)
        for (uint32_t m : {0u, 1u, 2u, 3u, 0x7ffffdu, 0x7ffffeu, 0x7fffffu})
            for (uint32_t sign : {0u, 0x80000000u}) patterns.push_back(sign | exponent << 23 | m);
    // Whole numbers around where fixed and scientific notation trade places.
    for (int64_t n = 1; n < (int64_t{1} << 40); n = n * 3 + 1)
        for (int64_t d : {-1, 0, 1}) patterns.push_back(std::bit_cast<uint32_t>(static_cast<float>(n + d)));
    std::mt19937 random(12345);
    for (int i = 0; i < 40000; ++i) {
        const uint32_t b = random();
        // The same exclusion for random bits, whose exponent field may come out as 255.
        if (((b >> 23) & 0xff) != 0xff) patterns.push_back(b);
    }
    ExpectSameText<float>(patterns);
}

TEST(FloatChars, PortableTextMatchesTheLibraryForDoubles) {
    std::vector<uint64_t> patterns;
    // Mantissas 0 and 1 give each power of two and its next neighbour up. The field stops at 2046,
    // since 2047 marks infinities and NaNs.
    for (uint64_t exponent = 0; exponent < 2047; exponent += 1)
        for (uint64_t m : {uint64_t{0}, uint64_t{1}}) patterns.push_back(exponent << 52 | m);
    // The terms run 1, 4, 13, 40 and so on. The last one below 2^62 is about 2.03e18, and the step
    // that ends the loop gives about 6.08e18, which still fits int64_t. A higher bound would let
    // the next multiplication overflow.
    for (int64_t n = 1; n < (int64_t{1} << 62); n = n * 3 + 1)
        for (int64_t d : {-1, 0, 1}) patterns.push_back(std::bit_cast<uint64_t>(static_cast<double>(n + d)));
    // What the game writes most: floats widened to double, and short decimals.
    for (int i = -2000; i <= 2000; ++i) {
        // Widening keeps the float's rounding error, so the double needs many digits: 0.1f widened
        // is 0.10000000149011612.
        patterns.push_back(std::bit_cast<uint64_t>(static_cast<double>(static_cast<float>(i * 0.01f))));
        // Sixty-fourths are exact in binary and end within six decimals, such as 1/64 = 0.015625.
        patterns.push_back(std::bit_cast<uint64_t>(i / 64.0));
    }
    // Random ones, most of them of the sizes a game has (2^-40 to 2^60).
    std::mt19937_64 random(6789);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t b = random();
        const uint64_t exponent = (b >> 52) & 0x7ff;
        if (exponent == 0x7ff) continue;
        // One draw in four is used as it came. The others keep their sign and mantissa but get an
        // exponent field from 983 to 1082, which less the bias of 1023 is 2^-40 to 2^59.
        patterns.push_back(i % 4 == 0 ? b : (b & ~(uint64_t{0x7ff} << 52)) | (983 + exponent % 100) << 52);
    }
    ExpectSameText<double>(patterns);
}

// Same result code, same end, same value (NaNs by sign), and `value` untouched on an error.
TEST(FloatChars, PortableReadingMatchesTheLibrary) {
    // About 1.1e299, which overflows a float but fits a double.
    const std::string long_(300, '1');
    const char* inputs[] = {
        "1", "-0", "0.1", "1.", ".5", "-.5", ".", "-", "", "+1", " 1", "1e", "1e+", "1e-3", "1E3x", "2.5e+07",
        "0x1p3", "inf", "-Infinity", "INFINITYx", "infinit", "in", "nan", "-NaN", "nan(abc_1)", "nan(", "nan()",
        "1e-50", "1e50", "1e400", "1e-400", "3.4028236e38", "1.4e-45", "7e-46", "0e99999", "00012.50", "1..2",
        "1e+0009", "4.9406564584124654e-324", long_.c_str(), "123abc",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(std::string("\"") + input + "\"");
        const char* end = input + std::strlen(input);
        // Both start at the same number, so if one function writes on an error and the other does
        // not, the values differ below.
        float f1 = 42.f, f2 = 42.f;
        auto a = detail::PortableFloatFromChars(input, end, f1);
        auto b = std::from_chars(input, end, f2);
        EXPECT_EQ(a.ec, b.ec);
        EXPECT_EQ(a.ptr - input, b.ptr - input);
        // NaN bits may differ between implementations, so only NaN-ness and sign are compared.
        // Everything else is compared by bits, which tells -0 from 0.
        if (std::isnan(f2)) EXPECT_TRUE(std::isnan(f1) && std::signbit(f1) == std::signbit(f2));
        else EXPECT_EQ(std::bit_cast<uint32_t>(f1), std::bit_cast<uint32_t>(f2));
        // Read again as double because the limits differ: 1e50 is out of range for a float but an
        // ordinary double.
        double d1 = 42, d2 = 42;
        auto c = detail::PortableFloatFromChars(input, end, d1);
        auto d = std::from_chars(input, end, d2);
        EXPECT_EQ(c.ec, d.ec);
        EXPECT_EQ(c.ptr - input, d.ptr - input);
        if (std::isnan(d2)) EXPECT_TRUE(std::isnan(d1) && std::signbit(d1) == std::signbit(d2));
        else EXPECT_EQ(std::bit_cast<uint64_t>(d1), std::bit_cast<uint64_t>(d2));
    }
}
#endif

TEST(FloatChars, TextReadsBackAsTheSameValue) {
    std::mt19937 random(99);
    // Needs no library support, so it also runs where the comparisons above are compiled out.
    for (int i = 0; i < 20000; ++i) {
        const uint32_t b = random();
        if (((b >> 23) & 0xff) == 0xff) continue;
        const float v = std::bit_cast<float>(b);
        const std::string text = Portable(v);
        float back = 0;
        auto r = detail::PortableFloatFromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(r.ec, std::errc()) << text;
        // The reader must use up the whole text; stopping early could still give a close value.
        ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(std::bit_cast<uint32_t>(back), b) << text;
    }
}

}  // namespace
