#pragma once
// A seeded pseudo-random generator whose sequence is the same on every platform and library
// version (xoshiro128**, seeded through splitmix64): replays and `--seed` runs depend on it.
// Only integer and correctly rounded float arithmetic is used, never std:: distributions or libm.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    // Restarts the sequence: the same seed always gives the same values.
    void Seed(uint64_t seed);

    uint32_t NextU32();
    // Uniform in [0,1], both ends included.
    float value();
    // Uniform between the two bounds, both included, whichever order they come in.
    float Range(float min, float max);
    // Uniform in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);

    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    // Uniformly distributed over all orientations.
    Quaternion rotation();

    // The game-wide generator; `stride --seed N` seeds it.
    static Random& Global();

private:
    uint32_t m_state[4] = {};
};

}  // namespace engine
