#pragma once
// The camera shake the game's code calls: turns up the noise stage of the virtual camera on this object
// for a while (the player hurt or killed). One shaker is registered per scene, reached through
// instance(); the noise profile (frequencies, amplitudes) is authored on the stage.
//
//   {"type": "CameraShakeSimple"}   next to a VirtualCamera and its CameraNoise
//
// A second shaker created while one is registered and alive is the one destroyed: the registered one
// keeps shaking. A registration whose object is gone counts as none, so the next shaker registers.

#include "engine/assets/SchemaFwd.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"

class CameraShakeSimple : public engine::Component {
public:
    float shakeDuration = 0;  // seconds of shaking left

    static void Describe(engine::Schema<CameraShakeSimple>& s);

    // The registered shaker, or null when there is none or its object is going.
    static CameraShakeSimple* instance();

    // Shakes at `_intensity` (the noise stage's amplitude gain) for `_time` seconds of scaled time; a new
    // call replaces a running shake.
    void ShakeCamera(float _intensity, float _time);

    float amplitudeGain() const;

protected:
    void OnCreate() override;
    void Update() override;

private:
    engine::CameraNoise* Noise();

    engine::Ref<engine::VirtualCamera> m_camera;
    bool m_warnedNoNoise = false;

    static inline engine::Ref<CameraShakeSimple> s_instance;
};
