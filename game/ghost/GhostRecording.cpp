/*
 * Stores a run as compact frames and turns them back into poses and parameter values. Rotations
 * become four 16-bit integers, model offsets and float parameters scaled 32-bit ones, while the
 * character's position is kept as it is. The values of all frames lie in one flat array, so the
 * parameter list must be complete before the first frame and stay unchanged while frames exist.
 */
#include "game/ghost/GhostRecording.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamped first, since rounding can leave a normalised component slightly above 1.
int16_t Round16(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * GhostRecording::k_rotationScale)); }

int32_t Round32(float v, float scale) {
    // Far beyond anything a character holds; keeps the file's arithmetic well inside 32 bits.
    constexpr double k_limit = 1 << 30;
    // NaN and infinity become 0, as rounding them to an integer has no defined result.
    const double scaled = std::isfinite(v) ? static_cast<double>(v) * scale : 0.0;
    return static_cast<int32_t>(std::llround(std::clamp(scaled, -k_limit, k_limit)));
}

}  // namespace

std::array<int16_t, 4> GhostRecording::QuantiseRotation(engine::Quaternion q) {
    q = engine::Quaternion::Normalize(q);
    // q and -q are the same turn: one sign keeps consecutive frames close.
    if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
    return {Round16(q.x), Round16(q.y), Round16(q.z), Round16(q.w)};
}

engine::Quaternion GhostRecording::RotationOf(const std::array<int16_t, 4>& q) {
    // Rounding to integers leaves the length slightly off 1, so it is normalised again.
    return engine::Quaternion::Normalize({q[0] / k_rotationScale, q[1] / k_rotationScale, q[2] / k_rotationScale,
                                          q[3] / k_rotationScale});
}

int32_t GhostRecording::StoredFloat(float value) { return Round32(value, k_parameterScale); }

GhostPose GhostRecording::pose(size_t i) const {
    const Frame& f = m_frames[i];
    GhostPose p;
    p.position = f.position;
    p.rotation = RotationOf(f.rotation);
    p.skinPosition = {f.skinPosition[0] / k_skinScale, f.skinPosition[1] / k_skinScale, f.skinPosition[2] / k_skinScale};
    p.skinRotation = RotationOf(f.skinRotation);
    p.state = f.state;
    return p;
}

float GhostRecording::value(size_t frame, size_t parameter) const {
    // With 3 parameters, parameter 1 of frame 2 is at 2 * 3 + 1 = 7.
    const int32_t v = m_values[frame * parameters.size() + parameter];
    return parameters[parameter].type == engine::AnimatorParameterType::Float ? static_cast<float>(v) / k_parameterScale
                                                                              : static_cast<float>(v);
}

// For frames at 0, 10 and 20, a time of 10 gives frame 1 and 25 gives frame 2. A time before the
// first frame gives 0.
size_t GhostRecording::FrameAt(int64_t at) const {
    const auto after = std::upper_bound(m_frames.begin(), m_frames.end(), at,
                                        [](int64_t t, const Frame& f) { return t < f.time; });
    return after == m_frames.begin() ? 0 : static_cast<size_t>(after - m_frames.begin()) - 1;
}

void GhostRecording::AddFrame(int64_t at, const GhostPose& pose, const int32_t* values) {
    Frame f;
    f.time = at;
    f.position = pose.position;
    f.rotation = QuantiseRotation(pose.rotation);
    f.skinPosition = {Round32(pose.skinPosition.x, k_skinScale), Round32(pose.skinPosition.y, k_skinScale),
                      Round32(pose.skinPosition.z, k_skinScale)};
    f.skinRotation = QuantiseRotation(pose.skinRotation);
    f.state = static_cast<int16_t>(std::clamp(pose.state, -1, static_cast<int>(k_maxStates) - 1));
    AddStoredFrame(f, values);
}

// Both arrays must grow together; `values` holds one entry per parameter.
void GhostRecording::AddStoredFrame(const Frame& f, const int32_t* values) {
    m_frames.push_back(f);
    m_values.insert(m_values.end(), values, values + parameters.size());
}

// Call it once the parameters are set, or no room is made for values.
void GhostRecording::Reserve(size_t frames) {
    m_frames.reserve(frames);
    m_values.reserve(frames * parameters.size());
}

void GhostRecording::ClearFrames() {
    m_frames.clear();
    m_values.clear();
}
