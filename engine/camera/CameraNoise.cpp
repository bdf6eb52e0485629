#include "engine/camera/CameraNoise.h"

#include "engine/assets/Schema.h"

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

// The noise repeats every 256 units along x, so the sampling point wraps there without a seam and
// keeps its float precision however long the game runs.
constexpr double k_period = 256.0;
// Rows of the noise far apart and off the lattice, so no two channels move together.
constexpr float k_rowSpacing = 23.71f;
constexpr float k_rowOffset = 0.37f;

}  // namespace

void CameraNoise::Describe(Schema<CameraNoise>& s) {
    s.Field("amplitudeGain", &CameraNoise::amplitudeGain);
    s.Field("frequencyGain", &CameraNoise::frequencyGain);
    s.Field("positionAmplitude", &CameraNoise::positionAmplitude);
    s.Field("positionFrequency", &CameraNoise::positionFrequency);
    s.Field("rotationAmplitude", &CameraNoise::rotationAmplitude);
    s.Field("rotationFrequency", &CameraNoise::rotationFrequency);
    s.Field("seed", &CameraNoise::seed);
}

void CameraNoise::Advance(float dt) {
    if (!(dt > 0.f) || !std::isfinite(frequencyGain)) return;
    m_time = std::fmod(m_time + static_cast<double>(dt) * frequencyGain, k_period);
    if (m_time < 0) m_time += k_period;
}

float CameraNoise::Channel(int channel, float frequency) const {
    const double x = std::fmod(m_time * frequency, k_period);
    const float row = seed + k_rowOffset + k_rowSpacing * static_cast<float>(channel);
    return 2.f * Mathf::PerlinNoise(static_cast<float>(x), row) - 1.f;
}

Vector3 CameraNoise::positionOffset() const {
    if (amplitudeGain == 0.f) return Vector3::zero();
    return Vector3{positionAmplitude.x * Channel(0, positionFrequency.x), positionAmplitude.y * Channel(1, positionFrequency.y),
                   positionAmplitude.z * Channel(2, positionFrequency.z)} *
           amplitudeGain;
}

Vector3 CameraNoise::rotationOffset() const {
    if (amplitudeGain == 0.f) return Vector3::zero();
    return Vector3{rotationAmplitude.x * Channel(3, rotationFrequency.x), rotationAmplitude.y * Channel(4, rotationFrequency.y),
                   rotationAmplitude.z * Channel(5, rotationFrequency.z)} *
           amplitudeGain;
}

void CameraNoise::Apply(CameraState& state) const {
    if (amplitudeGain == 0.f) return;
    state.position += state.rotation * positionOffset();
    state.rotation = Quaternion::Normalize(state.rotation * Quaternion::Euler(rotationOffset()));
}

}  // namespace engine
