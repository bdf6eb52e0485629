/*
 * Steps a damped spring towards a goal and computes 2-D gradient noise. The spring's only memory
 * is the caller's velocity, and the angle version reuses the plain one after moving the target
 * next to the current angle. The noise hashes the four corners of a lattice cell through a fixed
 * table and blends their gradients; it keeps no state, so equal coordinates give equal values.
 */
#include "engine/math/Mathf.h"

#include <array>
#include <cstdint>

namespace engine::Mathf {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    // Written as a negation so that NaN returns here too, with velocity untouched.
    if (!(deltaTime > 0.f)) return current;
    // Keeps the division below away from zero.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    // A cheap, accurate stand-in for exp(-omega*dt) over the step sizes games use.
    const float x = omega * deltaTime;
    // With smoothTime 0.2 and deltaTime 0.02, omega is 10 and x is 0.2, giving about 0.8189 where
    // exp(-0.2) is about 0.8187.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // The speed limit works by pulling the goal closer. With maxSpeed 5 and smoothTime 0.2 the
    // spring sees at most 1 unit: from 0 towards 10, change is -1 and the working target becomes
    // 1. An infinite maxSpeed leaves the distance as it is.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // This and the next two lines are the closed-form step of a critically damped spring. temp
    // needs the old velocity, so it has to be computed before velocity is overwritten.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // The polynomial decay can carry the value past the goal on large steps: stop there instead.
    if ((originalTarget - current > 0.f) == (output > originalTarget)) {
        // Moving up, both sides of the test are true once output is above the goal; moving down,
        // both are false once it is at or below. The real goal is compared, not the one pulled
        // closer.
        output = originalTarget;
        velocity = 0.f;
    }
    return output;
}

// From 350 to 10 the turn is +20, so the spring aims at 370 and goes the short way. The result is
// not wrapped and may leave 0..360.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed,
                      deltaTime);
}

namespace {

// Ken Perlin's reference permutation of 0..255.
constexpr std::array<uint8_t, 256> k_permutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// 256 entries without a repeat must use every byte value, so looking for repeats is enough.
constexpr bool IsPermutation(const std::array<uint8_t, 256>& p) {
    std::array<bool, 256> seen{};
    for (uint8_t v : p) {
        if (seen[v]) return false;
        seen[v] = true;
    }
    return true;
}
static_assert(IsPermutation(k_permutation), "a value is missing from or repeated in the table");

// The mask wraps the index, so sums of a hash and a coordinate can be passed in directly without
// doubling the table.
int Hash(int i) { return k_permutation[static_cast<size_t>(i & 255)]; }

// Eight directions: the diagonals reach the full [-1,1] range, the axes break up the diagonal grain.
float Gradient(int hash, float x, float y) {
    // Only the low three bits count. As the table is a permutation, each of the eight directions
    // belongs to exactly 32 of its values.
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
    }
}

// 6t^5 - 15t^4 + 10t^3: zero first and second derivatives at the cell edges, so no creases.
float Fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// Lattice coordinate modulo 256, computed in float so that huge inputs never overflow an int.
int Cell(float floored) {
    // Also right for negatives: -1 gives -1 + 256 = 255, so the pattern continues across zero.
    const float wrapped = floored - 256.f * std::floor(floored / 256.f);
    return static_cast<int>(Clamp(wrapped, 0.f, 255.f));
}

}  // namespace

float PerlinNoise(float x, float y) {
    // An infinite coordinate minus its own floor would be NaN and spread through the blend.
    if (!std::isfinite(x)) x = 0.f;
    if (!std::isfinite(y)) y = 0.f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int xi = Cell(fx);
    const int yi = Cell(fy);
    const float dx = x - fx;
    const float dy = y - fy;

    const int a = Hash(xi) + yi;
    // For xi = 255 the neighbour is 256, which Hash wraps to 0. This is what joins the pattern
    // without a seam where it repeats.
    const int b = Hash(xi + 1) + yi;
    // Each corner's gradient is taken with the offset from that corner. On a lattice point dx and
    // dy are 0, so this term and both weights vanish and the result is exactly 0.5.
    const float n00 = Gradient(Hash(a), dx, dy);
    const float n10 = Gradient(Hash(b), dx - 1.f, dy);
    const float n01 = Gradient(Hash(a + 1), dx, dy - 1.f);
    const float n11 = Gradient(Hash(b + 1), dx - 1.f, dy - 1.f);

    const float u = Fade(dx);
    const float v = Fade(dy);
    const float n = LerpUnclamped(LerpUnclamped(n00, n10, u), LerpUnclamped(n01, n11, u), v);
    // Maps the blend from [-1,1] to [0,1]; the clamp catches rounding at the ends.
    return Clamp01(0.5f + 0.5f * n);
}

}  // namespace engine::Mathf
