#pragma once
// A trauma shake of a camera's local pose: trauma (0 to 1) sets how far and how fast Perlin noise moves
// and turns the camera off its rest pose, and decays by itself; at 0 the camera glides back to rest and
// snaps there. An authored start trauma shakes at start.
//
//   {"type": "PerlinCameraShake", "_trauma": 0, "_decay": 2, "_translationMasterMagnitude": 1,
//    "_rotationMasterMagnitude": 15}
//
// Keys P and S set the trauma to 0.1 and 0.2 (a designer's quick test in a scene that carries one).

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

class PerlinCameraShake : public engine::Component {
public:
    float _frequency = 30;
    float _translationMasterMagnitude = 1;
    bool _translateAxisX = true;
    bool _translateAxisY = true;
    bool _translateAxisZ = false;
    float _translateAxisXMultiplier = 1;
    float _translateAxisYMultiplier = 1;
    float _translateAxisZMultiplier = 1;
    float _rotationMasterMagnitude = 15;
    bool _rotateAxisX = true;
    bool _rotateAxisY = true;
    bool _rotateAxisZ = true;
    float _rotateAxisXMultiplier = 1;
    float _rotateAxisYMultiplier = 1;
    float _rotateAxisZMultiplier = 1;
    float _decay = 2;
    float _trauma = 0;

    static constexpr float VECTOR_EQUALITY_TOLERANCE = 0.001f;
    static constexpr float DURATION_DECAY = 0.3f;
    static constexpr float FREQUENCY_DECAY = 0.3f;
    static constexpr float EDITOR_SPACING = 5;
    static constexpr float TRANSLATION_X_SEED = 100;
    static constexpr float TRANSLATION_Y_SEED = 200;
    static constexpr float TRANSLATION_Z_SEED = 300;
    static constexpr float ROTATION_X_SEED = 400;
    static constexpr float ROTATION_Y_SEED = 500;
    static constexpr float ROTATION_Z_SEED = 600;

    static void Describe(engine::Schema<PerlinCameraShake>& s);

    float Trauma() const { return _trauma; }
    void SetTrauma(float value) { OnNewTrauma(value); }

    // Each axis within VECTOR_EQUALITY_TOLERANCE.
    static bool ApproximatelyEqual(engine::Vector3 firstVector, engine::Vector3 secondVector);

    bool shakeJobRunning() const { return _shakeJobRunning; }
    engine::Vector3 restPosition() const { return _originalCamPosition; }
    engine::Quaternion restRotation() const { return _originalCamRotation; }

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void OnNewTrauma(float value);
    bool CanShake() const;
    engine::Sequence Shake();

private:
    float Noise(float seed) const;

    engine::Ref<engine::Camera> _camera;
    engine::Vector3 _originalCamPosition;
    engine::Quaternion _originalCamRotation;
    bool _shakeJobRunning = false;
    float _sharedSamplingPoint = 0;
    bool m_started = false;
    bool m_keyP = false, m_keyS = false;
    engine::SequenceId m_job = 0;
};
