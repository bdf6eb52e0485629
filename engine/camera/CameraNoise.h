#pragma once
// The noise stage of a virtual camera: a hand-held wobble from 2-D Perlin noise, one channel per axis of
// position (camera-local units) and rotation (degrees about the camera's own axes).
//
//   {"type": "CameraNoise", "amplitudeGain": 0, "frequencyGain": 1,
//    "positionAmplitude": [0.05, 0.05, 0], "positionFrequency": [8, 9, 1],
//    "rotationAmplitude": [0.3, 0.3, 0.2], "rotationFrequency": [7, 6, 5], "seed": 0}
//
// The amplitudes and frequencies are the profile; the two gains scale them at run time (a shake turns
// amplitudeGain up for a while). An amplitude gain of 0 leaves the camera exactly where the body put
// it; a frequency gain of 0 freezes the noise where it is. The wobble is added to the brain's output
// only, so it never feeds back into the framing.

#include "engine/assets/SchemaFwd.h"
#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class CameraNoise : public Component {
public:
    float amplitudeGain = 1.f;
    float frequencyGain = 1.f;
    Vector3 positionAmplitude;
    Vector3 positionFrequency = Vector3::one();
    Vector3 rotationAmplitude;
    Vector3 rotationFrequency = Vector3::one();
    float seed = 0.f;  // moves every channel to other rows of the noise

    static void Describe(Schema<CameraNoise>& s);

    // Moves the noise on by dt seconds scaled by the frequency gain.
    void Advance(float dt);
    // Current offsets, already scaled by the amplitude gain.
    Vector3 positionOffset() const;
    Vector3 rotationOffset() const;
    // Adds the offsets to a pose, in the pose's own frame.
    void Apply(CameraState& state) const;

    double noiseTime() const { return m_time; }

private:
    float Channel(int channel, float frequency) const;
    double m_time = 0;
};

}  // namespace engine
