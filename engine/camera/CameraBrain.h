#pragma once
// Sits on the real camera's object and drives it from the virtual cameras: each update it picks the live
// one (the active virtual camera with the highest priority; on a tie the one enabled last), lets it
// frame its targets and copies its pose, noise included, onto this object.
//
//   {"type": "CameraBrain", "updateMethod": "LateUpdate"}
//
// With "LateUpdate" the brain updates itself after every frame's updates (its class runs after the
// components that move the targets); with "Manual" only ManualUpdate calls move it. ManualUpdate may
// also be called in LateUpdate mode to show a change at once: a second update in the same frame
// frames the new target positions but spends no more damping time (after a cut it frames them exactly).
// A switch of live camera is a cut.

#include "engine/assets/SchemaFwd.h"
#include "engine/camera/CameraState.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

class Camera;

enum class BrainUpdateMethod { LateUpdate, Manual };

template <>
struct EnumTraits<BrainUpdateMethod> {
    static const std::vector<std::pair<const char*, BrainUpdateMethod>>& entries();
};

class CameraBrain : public Component {
public:
    BrainUpdateMethod updateMethod = BrainUpdateMethod::LateUpdate;

    static void Describe(Schema<CameraBrain>& s);

    void ManualUpdate();

    // The virtual camera of the latest update; null before the first one or when none was active.
    VirtualCamera* activeVirtualCamera() const { return m_active.get(); }
    // The highest-priority active virtual camera right now.
    static VirtualCamera* FindLiveCamera();
    // The lens the virtual cameras frame for: the Camera on this object, else a 60° view of the screen.
    CameraLens lens() const;

protected:
    void OnCreate() override;
    void LateUpdate() override;

private:
    Ref<VirtualCamera> m_active;
    Ref<Camera> m_camera;
    uint64_t m_lastFrame = ~0ull;
};

}  // namespace engine
