#include "engine/math/Random.h"

#include <cmath>

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) {
    // splitmix64 spreads any seed, 0 included, over the whole state, which must not be all zero.
    uint64_t s = seed;
    const uint64_t a = SplitMix64(s);
    const uint64_t b = SplitMix64(s);
    m_state[0] = static_cast<uint32_t>(a);
    m_state[1] = static_cast<uint32_t>(a >> 32);
    m_state[2] = static_cast<uint32_t>(b);
    m_state[3] = static_cast<uint32_t>(b >> 32);
    if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0) m_state[0] = 1;
}

uint32_t Random::NextU32() {
    const uint32_t result = Rotl(m_state[1] * 5u, 7) * 9u;
    const uint32_t t = m_state[1] << 9;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = Rotl(m_state[3], 11);
    return result;
}

float Random::value() {
    // 24 bits fit a float exactly; dividing by 2^24 - 1 (also exact) makes 1 reachable.
    return static_cast<float>(NextU32() >> 8) / 16777215.f;
}

float Random::Range(float min, float max) {
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    const float t = value();
    // Weighted form: exact at both ends and never overflows, even for huge ranges.
    return Mathf::Clamp(lo * (1.f - t) + hi * t, lo, hi);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Multiply-and-shift maps 32 random bits onto the span; rejecting the few low products that
    // would be over-represented makes every value equally likely.
    const uint64_t threshold = ((uint64_t{1} << 32) - span) % span;
    uint64_t product = uint64_t{NextU32()} * span;
    while ((product & 0xFFFFFFFFull) < threshold) product = uint64_t{NextU32()} * span;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(product >> 32));
}

// Rejection sampling keeps the distributions uniform with nothing but arithmetic, so the results
// are bit-identical everywhere (sin and cos may differ between maths libraries).

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const Vector2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (p.sqrMagnitude() <= 1.f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        const Vector3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (p.sqrMagnitude() <= 1.f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        const Vector3 p = insideUnitSphere();
        // Points near the centre would give a poorly rounded direction.
        const float sqr = p.sqrMagnitude();
        if (sqr >= 1e-4f) return p / std::sqrt(sqr);
    }
}

Quaternion Random::rotation() {
    // A uniform point on the 4-D unit sphere is a uniformly distributed rotation.
    for (;;) {
        const float x = Range(-1.f, 1.f), y = Range(-1.f, 1.f), z = Range(-1.f, 1.f), w = Range(-1.f, 1.f);
        const float sqr = x * x + y * y + z * z + w * w;
        if (sqr <= 1.f && sqr >= 1e-4f) {
            const float n = std::sqrt(sqr);
            return {x / n, y / n, z / n, w / n};
        }
    }
}

Random& Random::Global() {
    static Random instance;
    return instance;
}

}  // namespace engine
