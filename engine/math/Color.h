/*
 * Holds a colour as four floats and offers arithmetic, blending and conversion to and from packed
 * 32-bit values. The operators treat alpha like the other components, so scaling or subtracting
 * colours changes opacity too.
 */
#pragma once
// A linear RGBA colour with components nominally in [0,1]; arithmetic does not clamp, so values
// above 1 can carry HDR intensity.

#include "engine/math/Mathf.h"

#include <cstdint>

namespace engine {

struct Color {
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    // Opaque by default, so Color{} equals black() and not clear().
    float a = 1.f;

    static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color red() { return {1.f, 0.f, 0.f, 1.f}; }
    static constexpr Color green() { return {0.f, 1.f, 0.f, 1.f}; }
    static constexpr Color blue() { return {0.f, 0.f, 1.f, 1.f}; }
    static constexpr Color yellow() { return {1.f, 1.f, 0.f, 1.f}; }
    static constexpr Color cyan() { return {0.f, 1.f, 1.f, 1.f}; }
    static constexpr Color magenta() { return {1.f, 0.f, 1.f, 1.f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }

    // 0xRRGGBBAA, as colours are written in data files.
    static constexpr Color FromHex(uint32_t rgba) {
        // Each byte is shifted down, masked and divided by 255: 0xFF8000FF gives r = 1, g =
        // 128/255 (about 0.502), b = 0, a = 1.
        return {static_cast<float>((rgba >> 24) & 0xFFu) / 255.f, static_cast<float>((rgba >> 16) & 0xFFu) / 255.f,
                static_cast<float>((rgba >> 8) & 0xFFu) / 255.f, static_cast<float>(rgba & 0xFFu) / 255.f};
    }
    // Inverse of FromHex; components are clamped to [0,1] and rounded to the nearest step.
    static constexpr uint32_t ToHex(Color c) {
        // The cast truncates, so adding 0.5 first rounds to nearest: 0.5 becomes 127.5 + 0.5 =
        // 128. Clamping first keeps the result within 255; a larger value would spill into the
        // neighbouring component when shifted.
        auto byte = [](float v) { return static_cast<uint32_t>(Mathf::Clamp01(v) * 255.f + 0.5f); };
        return (byte(c.r) << 24) | (byte(c.g) << 16) | (byte(c.b) << 8) | byte(c.a);
    }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Alpha is subtracted as well: white() - black() has alpha 0.
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr Color& operator+=(Color o) { return *this = *this + o; }
    constexpr Color& operator-=(Color o) { return *this = *this - o; }
    constexpr Color& operator*=(Color o) { return *this = *this * o; }
    constexpr Color& operator*=(float s) { return *this = *this * s; }
    // Compares floats exactly. gray() does not survive a trip through ToHex and FromHex as equal,
    // since 0.5 comes back as 128/255.
    constexpr bool operator==(const Color&) const = default;

    // t outside 0..1 extrapolates: from black to white, t = 2 gives 2 in r, g and b.
    static constexpr Color LerpUnclamped(Color from, Color to, float t) { return from + (to - from) * t; }
    static constexpr Color Lerp(Color from, Color to, float t) { return LerpUnclamped(from, to, Mathf::Clamp01(t)); }
};

constexpr Color operator*(float s, Color c) { return c * s; }

}  // namespace engine
