#pragma once
// A virtual camera: one candidate view for the real camera. The brain on the real camera picks the
// live one (highest priority among the active ones) and copies its pose every update.
//
//   {"type": "VirtualCamera", "priority": 10, "follow": "#target", "lookAt": "#target",
//    "aim": "SameAsFollowTarget"}
//
// Its stages are sibling components on the same object: a FramingTransposer places it relative to the
// follow target (without one it stays where its own transform is), a CameraNoise adds a wobble to the
// output. The aim gives the orientation: the follow target's rotation, a hard look at the look-at
// target, or the object's own rotation. The framed pose is written back to this object's transform,
// so the object shows where the view is (the noise is not).

#include "engine/assets/SchemaFwd.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/CameraState.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/ComponentSet.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class CameraAim { None, SameAsFollowTarget, HardLookAt };

template <>
struct EnumTraits<CameraAim> {
    static const std::vector<std::pair<const char*, CameraAim>>& entries();
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    CameraAim aim = CameraAim::SameAsFollowTarget;

    static void Describe(Schema<VirtualCamera>& s);

    // The stages on this object, enabled or not; null when there is none.
    FramingTransposer* framingTransposer() const;
    CameraNoise* noise() const;

    // Frames the targets for dt seconds of damping and moves the noise on. Called by the brain.
    void UpdateCameraState(const CameraLens& lens, float dt);
    // The next update places the camera without damping (after a cut or a teleport of the target), and so
    // do further updates in the same frame.
    void InvalidateState() { m_valid = false; }
    bool stateValid() const { return m_valid; }

    // The framed pose of the latest update, and the same with the noise added: what the real camera shows.
    const CameraState& rawState() const { return m_raw; }
    CameraState finalState() const;

    // Enabled virtual cameras, and a stamp that grows with every enable: the latest wins a tie.
    static const std::vector<VirtualCamera*>& enabledCameras() { return s_enabled.items(); }
    uint64_t enableStamp() const { return m_enableStamp; }

    ~VirtualCamera() override { s_enabled.Remove(this); }

protected:
    void OnEnable() override;
    void OnDisable() override { s_enabled.Remove(this); }

private:
    Quaternion Orientation(Vector3 position) const;

    CameraState m_raw;
    Vector3 m_previousTarget;
    uint64_t m_framedTarget = 0;  // instance id of the target the body framed last
    uint64_t m_cutFrame = ~0ull;
    bool m_valid = false;
    uint64_t m_enableStamp = 0;
    mutable Ref<FramingTransposer> m_transposer;
    mutable Ref<CameraNoise> m_noise;

    static inline ComponentSet<VirtualCamera> s_enabled;
    static inline uint64_t s_enableCounter = 0;
};

}  // namespace engine
