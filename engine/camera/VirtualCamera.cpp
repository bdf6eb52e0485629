#include "engine/camera/VirtualCamera.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

const std::vector<std::pair<const char*, CameraAim>>& EnumTraits<CameraAim>::entries() {
    static const std::vector<std::pair<const char*, CameraAim>> k{
        {"None", CameraAim::None}, {"SameAsFollowTarget", CameraAim::SameAsFollowTarget},
        {"HardLookAt", CameraAim::HardLookAt}};
    return k;
}

void VirtualCamera::Describe(Schema<VirtualCamera>& s) {
    s.Field("priority", &VirtualCamera::priority);
    s.Field("follow", &VirtualCamera::follow);
    s.Field("lookAt", &VirtualCamera::lookAt);
    s.Field("aim", &VirtualCamera::aim);
}

FramingTransposer* VirtualCamera::framingTransposer() const {
    // Looked up again while empty: a stage may be added after this component was created.
    if (!m_transposer) m_transposer.Reset(GetComponent<FramingTransposer>());
    return m_transposer.get();
}

CameraNoise* VirtualCamera::noise() const {
    if (!m_noise) m_noise.Reset(GetComponent<CameraNoise>());
    return m_noise.get();
}

void VirtualCamera::OnEnable() {
    s_enabled.Add(this);
    m_enableStamp = ++s_enableCounter;
}

Quaternion VirtualCamera::Orientation(Vector3 position) const {
    switch (aim) {
    case CameraAim::SameAsFollowTarget:
        if (follow) return follow->rotation();
        break;
    case CameraAim::HardLookAt:
        if (lookAt) {
            const Vector3 towards = lookAt->position() - position;
            if (towards.sqrMagnitude() > 1e-10f) return Quaternion::LookRotation(towards, Vector3::up());
        }
        break;
    case CameraAim::None: break;
    }
    return transform().rotation();
}

void VirtualCamera::UpdateCameraState(const CameraLens& lens, float dt) {
    // The transform holds the last framed pose (or the authored one before the first update).
    const CameraState previous{transform().position(), transform().rotation()};
    CameraState next = previous;
    // A hard look-at needs the position first; the other aims give the orientation the body frames with.
    if (aim != CameraAim::HardLookAt) next.rotation = Orientation(previous.position);

    const FramingTransposer* body = framingTransposer();
    if (body && body->enabled() && follow) {
        const Vector3 target = follow->position();
        // A new follow target is a cut: carrying motion over from the old one would sweep across the level.
        // A cut holds for the rest of its frame, so targets placed after it in that frame are framed too.
        const uint64_t frame = Time::frameCount();
        const bool snap = !m_valid || m_framedTarget != follow->instanceId() || m_cutFrame == frame;
        if (snap) m_cutFrame = frame;
        next.position = body->Place(previous.position, m_previousTarget, previous.rotation, target, next.rotation, lens,
                                    dt, snap);
        m_previousTarget = target;
        m_framedTarget = follow->instanceId();
    } else {
        m_framedTarget = 0;
    }
    if (aim == CameraAim::HardLookAt) next.rotation = Orientation(next.position);

    m_raw = next;
    m_valid = true;
    transform().SetPositionAndRotation(m_raw.position, m_raw.rotation);

    if (CameraNoise* n = noise(); n && n->enabled()) n->Advance(dt);
}

CameraState VirtualCamera::finalState() const {
    CameraState s = m_raw;
    if (const CameraNoise* n = noise(); n && n->enabled()) n->Apply(s);
    return s;
}

}  // namespace engine
