#pragma once
// The third-person follow camera of a level. It never moves the camera itself: it places and turns an
// invisible follower (the camera target) after every frame's updates, and the virtual camera on this
// object follows and frames that target; the brain on the scene's main camera shows it.
//
// The target sits a height offset above the player, follows it sideways exactly and vertically through
// dead zones with a speed cap (ground and air sets), turns by look input and by the player's sideways
// speed, and the rig's distance eases towards a goal that camera zones change.
//
// Binding is late: the camera subscribes to Player::playerReference before the first frame (its class
// starts before the player's) and builds its follower when the player announces itself.
//
// On screens narrower than 16:9 (a phone held upright) the main camera's field of view widens and the
// rig stands further back (AspectFraming), so the course ahead stays in view; the authored distances
// and camera zones scale with it.

#include "game/camera/CameraSetting.h"
#include "game/camera/OnAreaDetection.h"
#include "game/player/Player.h"

#include "engine/assets/SchemaFwd.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string_view>

namespace KESTRELBAY::StrideKit {

class PlayerCamera : public engine::Component {
public:
    engine::Ref<Player> player;
    float maxDistance = 15;
    float initialAngle = 20;
    float heightOffset = 1;
    float verticalUpDeadZone = 0.15f;
    float verticalDownDeadZone = 0.15f;
    float verticalAirUpDeadZone = 4;
    float verticalAirDownDeadZone = 0;
    float maxVerticalSpeed = 10;
    float maxAirVerticalSpeed = 100;
    bool canOrbit = true;
    bool canOrbitWithVelocity = true;
    float orbitVelocityMultiplier = 5;
    float yawAngle = -68;
    float verticalMaxRotation = 80;
    float verticalMinRotation = -20;
    bool canDetectCollisions = true;
    uint32_t collisionLayer = 0;
    float collisionRadius = 0.25f;

protected:
    float m_cameraDistance = 0;
    float m_cameraTargetYaw = 0;
    float m_cameraTargetPitch = 0;
    engine::Vector3 m_cameraTargetPosition;
    engine::Ref<engine::VirtualCamera> m_camera;
    engine::Ref<engine::CameraBrain> m_brain;

public:
    engine::Ref<engine::FramingTransposer> framingTransposer;

protected:
    engine::Ref<engine::Transform> m_target;

public:
    static constexpr std::string_view k_targetName = "Player Follower Camera Target";

    bool isPlayerAssigned = false;
    float defaultCameraDistance = 16;
    float defaultHeightOffset = 1;
    float tempHeightoffset = 1;
    engine::Ref<OnAreaDetection> onAreaDetection;

    static void Describe(engine::Schema<PlayerCamera>& s);

    // Snaps the camera behind the player (respawn, portal, binding).
    virtual void Reset();
    void ListnenCameraEvent(CameraSetting camSetting);
    static float ClampAngle(float angle, float min, float max);
    // A sphere cast back from the player; finds the distance at which an obstacle stands. Not part of
    // the frame: the rig's distance does not come from it.
    virtual void HandleCollision();

    // Run-time state, for presentation code and tests.
    float cameraDistance() const { return m_cameraDistance; }
    float cameraTargetYaw() const { return m_cameraTargetYaw; }
    float cameraTargetPitch() const { return m_cameraTargetPitch; }
    engine::Vector3 cameraTargetPosition() const { return m_cameraTargetPosition; }
    engine::Transform* target() const { return m_target.get(); }
    engine::VirtualCamera* virtualCamera() const { return m_camera.get(); }
    engine::CameraBrain* brain() const { return m_brain.get(); }
    // Times the authored distance the rig stands back for the screen's shape (1 at 16:9 and wider).
    float distanceScale() const { return m_distanceScale; }

protected:
    virtual void InitializeComponents();
    virtual void InitializeFollower();
    virtual void InitializeCamera();
    // The player climbs, hangs or swims: vertical follow uses the ground set although it is not grounded.
    virtual bool VerticalFollowingStates();
    virtual void HandleOffset();
    virtual void HandleOrbit();
    virtual void HandleVelocityOrbit();
    virtual void MoveTarget();

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    void PlayerReference(engine::Transform& _playerReference);

private:
    // Fits the main camera's lens and the distance scale to the screen's current shape.
    void FrameForScreen();

    bool m_warnedUnbindable = false;
    float m_authoredFieldOfView = 0.f;  // the main camera's, before any widening
    engine::Ref<engine::Camera> m_lens;
    float m_distanceScale = 1.f;
};

}  // namespace KESTRELBAY::StrideKit
