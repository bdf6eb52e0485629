/*
 * Turns a camera's noise stage up and counts the shake down. ShakeCamera sets the gain and the
 * seconds left; Update subtracts the frame time and sets the gain to 0 on the frame where the time
 * runs out.
 */
#include "game/camera/CameraShakeSimple.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void CameraShakeSimple::Describe(engine::Schema<CameraShakeSimple>& s) {
    s.Field("shakeDuration", &CameraShakeSimple::shakeDuration);
}

CameraShakeSimple* CameraShakeSimple::instance() {
    CameraShakeSimple* shaker = s_instance.get();
    // A shaker whose object waits for destruction counts as gone, so that a new one can register
    // in its place.
    if (shaker && shaker->sceneObject().destroyQueued()) return nullptr;
    return shaker;
}

void CameraShakeSimple::OnCreate() {
    if (CameraShakeSimple* registered = instance(); registered && registered != this) {
        engine::Log::Warning("CameraShakeSimple on \"" + sceneObject().name() + "\": a shaker is already registered (on \"" +
                             registered->sceneObject().name() + "\"); this one is removed");
        engine::Destroy(this);
        // Leaves before s_instance is touched, so the earlier shaker stays registered.
        return;
    }
    s_instance.Reset(this);
    m_camera.Reset(GetComponent<engine::VirtualCamera>());
}

engine::CameraNoise* CameraShakeSimple::Noise() {
    engine::CameraNoise* noise = m_camera ? m_camera->noise() : nullptr;
    // The stage is looked up on every call, but its absence is logged once per component.
    if (!noise && !m_warnedNoNoise) {
        m_warnedNoNoise = true;
        engine::Log::Warning("CameraShakeSimple on \"" + sceneObject().name() +
                             "\" needs a VirtualCamera with a CameraNoise stage on its object; it cannot shake");
    }
    return noise;
}

float CameraShakeSimple::amplitudeGain() const {
    const engine::CameraNoise* noise = m_camera ? m_camera->noise() : nullptr;
    return noise ? noise->amplitudeGain : 0.f;
}

void CameraShakeSimple::ShakeCamera(float _intensity, float _time) {
    if (engine::CameraNoise* noise = Noise()) noise->amplitudeGain = _intensity;
    shakeDuration = _time;
}

void CameraShakeSimple::Update() {
    // Once the time has run out nothing more is written, so the gain is set to 0 once per shake
    // and not on every frame.
    if (!(shakeDuration > 0)) return;
    shakeDuration -= engine::Time::deltaTime();
    if (shakeDuration <= 0)
        if (engine::CameraNoise* noise = Noise()) noise->amplitudeGain = 0;
}
