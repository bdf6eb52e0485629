/*
 * Turns a set of competing virtual cameras into one pose for this object. LateUpdate is only a
 * gate in front of ManualUpdate, so both update modes share one path: choose the live camera, mark
 * it for a cut if it changed, let it frame, then copy its final pose. The frame number and active
 * camera kept between calls decide how much time is passed on and whether a cut is due.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace engine {

const std::vector<std::pair<const char*, BrainUpdateMethod>>& EnumTraits<BrainUpdateMethod>::entries() {
    static const std::vector<std::pair<const char*, BrainUpdateMethod>> k{
        {"LateUpdate", BrainUpdateMethod::LateUpdate}, {"Manual", BrainUpdateMethod::Manual}};
    return k;
}

void CameraBrain::Describe(Schema<CameraBrain>& s) { s.Field("updateMethod", &CameraBrain::updateMethod); }

void CameraBrain::OnCreate() { m_camera.Reset(GetComponent<Camera>()); }

void CameraBrain::LateUpdate() {
    if (updateMethod == BrainUpdateMethod::LateUpdate) ManualUpdate();
}

VirtualCamera* CameraBrain::FindLiveCamera() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::enabledCameras()) {
        if (!v->isActiveAndEnabled()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->enableStamp() > best->enableStamp()))
            best = v;
    }
    return best;
}

CameraLens CameraBrain::lens() const {
    CameraLens l;
    l.aspect = Screen::aspect();
    // While m_camera is empty the lookup is repeated on every call, so a Camera added after
    // OnCreate is still found.
    if (const Camera* c = m_camera ? m_camera.get() : GetComponent<Camera>()) l.fieldOfView = c->fieldOfView;
    return l;
}

void CameraBrain::ManualUpdate() {
    const uint64_t frame = Time::frameCount();
    const float dt = frame == m_lastFrame ? 0.f : Time::deltaTime();
    m_lastFrame = frame;

    VirtualCamera* live = FindLiveCamera();
    if (live != m_active.get()) {
        // A camera that was not live has no motion worth carrying over.
        if (live) live->InvalidateState();
        m_active.Reset(live);
    }
    // With no live camera the transform keeps its last pose.
    if (!live) return;
    live->UpdateCameraState(lens(), dt);
    const CameraState s = live->finalState();
    transform().SetPositionAndRotation(s.position, s.rotation);
}

}  // namespace engine
