// The browser build's sinf, cosf and sincosf (web/FloatTrig.cpp) give this C library's results bit for
// bit: a recorded run moves the game by the same floats in both builds only then.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

float StrideSinf(float);
float StrideCosf(float);
void StrideSincosf(float, float*, float*);

namespace {

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// Compares at one argument; the argument goes through a volatile so that the compiler cannot work out
// the library's result itself (it rounds correctly, the library does not always).
::testing::AssertionResult SameAsLibrary(float x) {
    volatile float v = x;
    const float librarySin = std::sin(static_cast<float>(v)), libraryCos = std::cos(static_cast<float>(v));
    float s = 0, c = 0;
    StrideSincosf(x, &s, &c);
    const float ours[3] = {StrideSinf(x), StrideCosf(x), s}, library[3] = {librarySin, libraryCos, librarySin};
    const char* names[3] = {"sinf", "cosf", "sincosf's sine"};
    for (int i = 0; i < 3; ++i)
        if (!Same(ours[i], library[i]))
            return ::testing::AssertionFailure() << names[i] << "(" << std::hexfloat << x << ") = " << ours[i]
                                                 << ", the library's " << library[i];
    if (!Same(c, libraryCos))
        return ::testing::AssertionFailure() << "sincosf's cosine(" << std::hexfloat << x << ") = " << c
                                             << ", the library's " << libraryCos;
    return ::testing::AssertionSuccess();
}

class FloatTrig : public ::testing::Test {
protected:
    void SetUp() override {
        // On a processor without fused multiply-add the library takes its other variant, whose results
        // differ from these in a few arguments near the zeros of sine and cosine.
        if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "this processor has no FMA";
    }
};

TEST_F(FloatTrig, ArgumentsOfEveryKind) {
    const float cases[] = {
        0.f, -0.f, 0x1p-149f, -0x1p-140f, 0x1p-126f, 0x1p-13f, 0x1p-12f, 0.5f, 0x1.921fb6p-1f, 0x1.921fb4p-1f,
        1.f, -2.f, 3.14159265f, 58.2166667f * 2.f, 119.99999f, 120.f, -120.f, 1000.f, 1e5f, -3.5e7f, 1e30f,
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        // Near multiples of pi/2, where the result is small and the reduction must be fused to agree.
        0x1.1475b6p+4f, 0x1.78edb2p+4f, 0x1.05d696p+5f, 0x1.ab6152p+5f, 0x1.d0f4aap+5f, 0x1.0e1c8p+6f,
        0x1.019c5p+6f, 0x1.46b80ep+6f, 0x1.46ba88p+6f, 0x1.52e6cp+6f, 0x1.8abf54p+6f, 0x1.9eb0a8p+6f,
        0x1.b1a47cp+6f, -0x1.d0f4aap+6f,
    };
    for (float x : cases) EXPECT_TRUE(SameAsLibrary(x));
}

// A stride through all 2^32 bit patterns: every sign, exponent and range of the reduction.
TEST_F(FloatTrig, ASweepOfAllFloats) {
    int failures = 0;
    for (uint64_t u = 0; u <= UINT32_MAX && failures < 5; u += 1021)
        if (!SameAsLibrary(FromBits(static_cast<uint32_t>(u)))) {
            ADD_FAILURE() << SameAsLibrary(FromBits(static_cast<uint32_t>(u))).message();
            ++failures;
        }
}

}  // namespace
