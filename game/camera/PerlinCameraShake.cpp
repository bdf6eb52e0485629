/*
 * Shakes its object around a rest pose with Perlin noise, scaled by a trauma value from 0 to 1.
 * Start records the rest pose, and OnNewTrauma clamps the value and starts the Shake sequence. The
 * sequence reads _trauma again each frame, so new trauma feeds the running shake and no second one
 * starts. As trauma decays to 0 the shake fades, and the object is then brought back to the rest
 * pose.
 */
#include "game/camera/PerlinCameraShake.h"

#include "engine/assets/Schema.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"

#include <cmath>

void PerlinCameraShake::Describe(engine::Schema<PerlinCameraShake>& s) {
    s.Field("_frequency", &PerlinCameraShake::_frequency);
    s.Field("_translationMasterMagnitude", &PerlinCameraShake::_translationMasterMagnitude);
    s.Field("_translateAxisX", &PerlinCameraShake::_translateAxisX);
    s.Field("_translateAxisY", &PerlinCameraShake::_translateAxisY);
    s.Field("_translateAxisZ", &PerlinCameraShake::_translateAxisZ);
    s.Field("_translateAxisXMultiplier", &PerlinCameraShake::_translateAxisXMultiplier);
    s.Field("_translateAxisYMultiplier", &PerlinCameraShake::_translateAxisYMultiplier);
    s.Field("_translateAxisZMultiplier", &PerlinCameraShake::_translateAxisZMultiplier);
    s.Field("_rotationMasterMagnitude", &PerlinCameraShake::_rotationMasterMagnitude);
    s.Field("_rotateAxisX", &PerlinCameraShake::_rotateAxisX);
    s.Field("_rotateAxisY", &PerlinCameraShake::_rotateAxisY);
    s.Field("_rotateAxisZ", &PerlinCameraShake::_rotateAxisZ);
    s.Field("_rotateAxisXMultiplier", &PerlinCameraShake::_rotateAxisXMultiplier);
    s.Field("_rotateAxisYMultiplier", &PerlinCameraShake::_rotateAxisYMultiplier);
    s.Field("_rotateAxisZMultiplier", &PerlinCameraShake::_rotateAxisZMultiplier);
    s.Field("_decay", &PerlinCameraShake::_decay);
    s.Field("_trauma", &PerlinCameraShake::_trauma);
    s.Operation("Trauma", &PerlinCameraShake::SetTrauma);
}

// Each axis is compared by itself, so the tolerance is a box around the point and not a distance.
bool PerlinCameraShake::ApproximatelyEqual(engine::Vector3 a, engine::Vector3 b) {
    return std::fabs(a.x - b.x) <= VECTOR_EQUALITY_TOLERANCE && std::fabs(a.y - b.y) <= VECTOR_EQUALITY_TOLERANCE &&
           std::fabs(a.z - b.z) <= VECTOR_EQUALITY_TOLERANCE;
}

void PerlinCameraShake::Start() {
    _camera.Reset(GetComponent<engine::Camera>());
    // Taken once, before any shake can move the object; all offsets and the return are measured
    // from this pose.
    _originalCamPosition = transform().localPosition();
    _originalCamRotation = transform().localRotation();
    m_started = true;
    // Trauma that was set before this point was only stored, because OnNewTrauma starts nothing
    // until m_started is true.
    if (_trauma > 0) OnNewTrauma(_trauma);
}

void PerlinCameraShake::Update() {
    // Edge-triggered, so holding a key sets the trauma once.
    const engine::InputSystem* input = engine::InputSystem::TryGet();
    if (!input) return;
    const bool p = input->keyboard().IsDown(engine::Key::P);
    const bool s = input->keyboard().IsDown(engine::Key::S);
    if (p && !m_keyP) SetTrauma(0.1f);
    if (s && !m_keyS) SetTrauma(0.2f);
    // Stored after the comparisons above; stored earlier, a press would never differ from the last
    // frame.
    m_keyP = p;
    m_keyS = s;
}

void PerlinCameraShake::OnDisable() {
    // The engine ends the sequence with the object; leave the camera at rest and ready to shake again.
    if (!_shakeJobRunning) return;
    transform().SetLocalPosition(_originalCamPosition);
    transform().SetLocalRotation(_originalCamRotation);
    // Left true, this would make OnNewTrauma take the ended sequence for a running one and start
    // no other.
    _shakeJobRunning = false;
    m_job = 0;
}

void PerlinCameraShake::OnNewTrauma(float value) {
    _trauma = engine::Mathf::Clamp(value, 0.f, 1.f);
    // m_started holds the shake back until the rest pose is known; without it the object would be
    // moved around a pose not yet recorded.
    if (_trauma > 0 && !_shakeJobRunning && m_started && CanShake()) m_job = StartSequence(Shake());
}

// An axis counts only if its switch is on and both its multiplier and its group's master magnitude
// are above 0. With no such axis a sequence would run without moving anything.
bool PerlinCameraShake::CanShake() const {
    const bool translate = _translationMasterMagnitude > 0 &&
                           ((_translateAxisX && _translateAxisXMultiplier > 0) || (_translateAxisY && _translateAxisYMultiplier > 0) ||
                            (_translateAxisZ && _translateAxisZMultiplier > 0));
    const bool rotate = _rotationMasterMagnitude > 0 &&
                        ((_rotateAxisX && _rotateAxisXMultiplier > 0) || (_rotateAxisY && _rotateAxisYMultiplier > 0) ||
                         (_rotateAxisZ && _rotateAxisZMultiplier > 0));
    return translate || rotate;
}

float PerlinCameraShake::Noise(float seed) const {
    // Stretches noise from 0..1 to -1..1, so the shake swings to both sides of rest. The seed is
    // the other noise coordinate, which lets the axes differ while they share one sampling point.
    return 2.f * engine::Mathf::PerlinNoise(seed, _sharedSamplingPoint) - 1.f;
}

engine::Sequence PerlinCameraShake::Shake() {
    _shakeJobRunning = true;
    const bool shouldTranslate = _translationMasterMagnitude > 0 && (_translateAxisX || _translateAxisY || _translateAxisZ);
    const bool shouldRotate = _rotationMasterMagnitude > 0 && (_rotateAxisX || _rotateAxisY || _rotateAxisZ);
    // A random start keeps one shake from repeating the path of the last.
    _sharedSamplingPoint = engine::Random::Global().Range(0.f, 1000.f);
    engine::Transform& t = transform();

    // Alternates between two phases: shaking while there is trauma, then returning to rest. The
    // sequence ends from the second phase.
    for (;;) {
        // The exact comparison works because the clamp below gives exactly 0 once the decay takes
        // trauma to 0 or under.
        while (_trauma != 0) {
            const float dt = engine::Time::deltaTime();
            _sharedSamplingPoint += _frequency * dt * std::pow(_trauma, FREQUENCY_DECAY);
            if (shouldTranslate) {
                // With trauma 0.5, a master magnitude of 2 and a multiplier of 1, an axis moves at
                // most about 1 unit from rest.
                const float m = _trauma * _translationMasterMagnitude;
                const engine::Vector3 offset{
                    _translateAxisX && _translateAxisXMultiplier > 0 ? m * Noise(TRANSLATION_X_SEED) * _translateAxisXMultiplier : 0.f,
                    _translateAxisY && _translateAxisYMultiplier > 0 ? m * Noise(TRANSLATION_Y_SEED) * _translateAxisYMultiplier : 0.f,
                    _translateAxisZ && _translateAxisZMultiplier > 0 ? m * Noise(TRANSLATION_Z_SEED) * _translateAxisZMultiplier : 0.f};
                // Offsets are added to the rest position, not the current one, so they do not pile
                // up over the frames.
                t.SetLocalPosition(_originalCamPosition + offset);
            }
            if (shouldRotate) {
                const float m = _trauma * _rotationMasterMagnitude;
                const engine::Vector3 angles{
                    _rotateAxisX && _rotateAxisXMultiplier > 0 ? m * Noise(ROTATION_X_SEED) * _rotateAxisXMultiplier : 0.f,
                    _rotateAxisY && _rotateAxisYMultiplier > 0 ? m * Noise(ROTATION_Y_SEED) * _rotateAxisYMultiplier : 0.f,
                    _rotateAxisZ && _rotateAxisZMultiplier > 0 ? m * Noise(ROTATION_Z_SEED) * _rotateAxisZMultiplier : 0.f};
                t.SetLocalRotation(engine::Quaternion::Euler(angles) * _originalCamRotation);
            }
            // The loss per second grows with trauma, so a strong shake drops quickly at first. A
            // DURATION_DECAY above 0 keeps the loss from fading out with it, so trauma reaches 0
            // instead of only nearing it.
            _trauma = engine::Mathf::Clamp(_trauma - dt * _decay * (_trauma + DURATION_DECAY), 0.f, 1.f);
            co_await engine::NextFrame{};
        }
        for (;;) {
            if (ApproximatelyEqual(t.localPosition(), _originalCamPosition)) {
                // Removes the difference still within the tolerance, so the object ends exactly on
                // its rest pose.
                t.SetLocalPosition(_originalCamPosition);
                t.SetLocalRotation(_originalCamRotation);
                _shakeJobRunning = false;
                m_job = 0;
                co_return;
            }
            // Trauma that arrives during the return goes back to shaking in this same sequence.
            if (_trauma != 0) break;
            const float dt = engine::Time::deltaTime();
            // The master magnitude serves as the return speed per second: at 2, a frame of 0.02
            // seconds moves at most 0.04 units, and MoveTowards does not overshoot the rest
            // position.
            if (shouldTranslate)
                t.SetLocalPosition(engine::Vector3::MoveTowards(t.localPosition(), _originalCamPosition, _translationMasterMagnitude * dt));
            if (shouldRotate)
                t.SetLocalRotation(engine::Quaternion::RotateTowards(t.localRotation(), _originalCamRotation, _rotationMasterMagnitude * dt));
            co_await engine::NextFrame{};
        }
    }
}
