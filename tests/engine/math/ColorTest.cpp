/*
 * Checks that Color packs to and from 32-bit hex without loss, clamps when packing and does its
 * arithmetic on each component separately.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace engine {
namespace {

TEST(ColorTest, HexReadsRgbaInThatOrder) {
    // Red is the top byte and alpha the lowest, so 0xFF804000 splits into 255, 128, 64 and 0, each
    // divided by 255.
    const Color c = Color::FromHex(0xFF804000u);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 128.f / 255);
    EXPECT_FLOAT_EQ(c.b, 64.f / 255);
    EXPECT_FLOAT_EQ(c.a, 0);
    for (uint32_t hex : {0x00000000u, 0xFFFFFFFFu, 0x12345678u, 0x80FF01FEu}) EXPECT_EQ(Color::ToHex(Color::FromHex(hex)), hex);
    // Out-of-range components clamp.
    EXPECT_EQ(Color::ToHex({2, -1, 0.5f, 1}), 0xFF0080FFu);
    EXPECT_EQ(Color::FromHex(0xFFFFFFFFu), Color::white());
    EXPECT_EQ(Color::FromHex(0x00000000u), Color::clear());
}

TEST(ColorTest, ArithmeticIsPerComponentAndLerpClamps) {
    const Color a{0.2f, 0.4f, 0.6f, 1}, b{0.6f, 0.0f, 1.0f, 0};
    EXPECT_EQ(Color::Lerp(a, b, -1), a);
    EXPECT_EQ(Color::Lerp(a, b, 2), b);
    const Color half = Color::Lerp(a, b, 0.5f);
    EXPECT_FLOAT_EQ(half.r, 0.4f);
    EXPECT_FLOAT_EQ(half.g, 0.2f);
    EXPECT_FLOAT_EQ(half.b, 0.8f);
    EXPECT_FLOAT_EQ(half.a, 0.5f);
    EXPECT_EQ(Color::white() * Color::red(), Color::red());
    // Sums are not clamped: both alphas are 1 and the result keeps 2. Clamping belongs to ToHex
    // and to the t of Lerp.
    EXPECT_EQ(Color::red() + Color::green(), (Color{1, 1, 0, 2}));
    EXPECT_EQ(Color::white() - Color::red(), (Color{0, 1, 1, 0}));
    EXPECT_EQ(Color::white() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(0.5f * Color::white(), Color::white() * 0.5f);
    EXPECT_NE(Color::black(), Color::clear());
}

}  // namespace
}  // namespace engine
