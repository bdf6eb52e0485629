#pragma once
// Scalar helpers shared by the game and the engine. Angles are in degrees.

#include <cmath>
#include <limits>
#include <type_traits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// The smallest positive float (a subnormal): the tolerance floor used by Approximately.
inline constexpr float Epsilon = 1.401298464e-45f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

constexpr float Abs(float v) { return v < 0.f ? -v : v; }
constexpr int Abs(int v) { return v < 0 ? -v : v; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }
// Zero counts as positive, so the result can always be used as a multiplier.
constexpr float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }

constexpr float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
constexpr int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
constexpr float Clamp01(float value) { return Clamp(value, 0.f, 1.f); }

// Mixed calls such as Clamp(speed, 0, 10) or Max(x, 0) would be ambiguous between the float and
// int overloads; with any floating-point argument they mean the float one.
template <class T>
concept Arithmetic = std::is_arithmetic_v<T>;
template <Arithmetic A, Arithmetic B>
    requires(std::is_floating_point_v<A> || std::is_floating_point_v<B>)
constexpr float Min(A a, B b) {
    return Min(static_cast<float>(a), static_cast<float>(b));
}
template <Arithmetic A, Arithmetic B>
    requires(std::is_floating_point_v<A> || std::is_floating_point_v<B>)
constexpr float Max(A a, B b) {
    return Max(static_cast<float>(a), static_cast<float>(b));
}
template <Arithmetic V, Arithmetic L, Arithmetic H>
    requires(std::is_floating_point_v<V> || std::is_floating_point_v<L> || std::is_floating_point_v<H>)
constexpr float Clamp(V value, L min, H max) {
    return Clamp(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
}

inline float Sqrt(float v) { return std::sqrt(v); }
inline float Sin(float radians) { return std::sin(radians); }
inline float Cos(float radians) { return std::cos(radians); }
inline float Tan(float radians) { return std::tan(radians); }
inline float Asin(float v) { return std::asin(v); }
inline float Acos(float v) { return std::acos(v); }
inline float Atan(float v) { return std::atan(v); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Pow(float v, float p) { return std::pow(v, p); }
inline float Exp(float v) { return std::exp(v); }
inline float Log(float v) { return std::log(v); }
inline float Floor(float v) { return std::floor(v); }
inline float Ceil(float v) { return std::ceil(v); }
// Halves go to the even neighbour (banker's rounding), as game code written for engines expects.
inline float Round(float v) { return std::nearbyint(v); }

// Float to int saturates and maps NaN to 0: a plain cast would be undefined behaviour there.
inline int SaturateToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.f) return std::numeric_limits<int>::max();
    if (v < -2147483648.f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
inline int FloorToInt(float v) { return SaturateToInt(std::floor(v)); }
inline int CeilToInt(float v) { return SaturateToInt(std::ceil(v)); }
inline int RoundToInt(float v) { return SaturateToInt(std::nearbyint(v)); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where value sits between a and b, in [0,1]; 0 when the range is empty.
constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.f;
}

constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Wraps t into [0,length]; length itself can come out through rounding of tiny negatives.
inline float Repeat(float t, float length) {
    if (!(length > 0.f)) return 0.f;
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    return length - Abs(t - length);
}

// Shortest signed turn from current to target, in [-180,180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.f);
    if (delta > 180.f) delta -= 360.f;
    return delta;
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (Abs(delta) <= maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.f - 2.f * t);
    return to * t + from * (1.f - t);
}

// Relative tolerance for ordinary magnitudes, with a tiny absolute floor near zero.
constexpr bool Approximately(float a, float b) {
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.f);
}

// Critically damped spring toward target: smoothTime is roughly the time to get there, the speed
// never exceeds maxSpeed and the result never passes the target. velocity is carried between calls.
// A deltaTime of zero or less leaves everything as it was.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime);

// 2-D gradient noise in [0,1]: 0.5 on integer lattice points, smooth in between, period 256.
// Non-finite coordinates read as 0.
float PerlinNoise(float x, float y);

}  // namespace engine::Mathf
