/*
 * Turns look input, the player's velocity and camera zones into the pose of a follower object that
 * the virtual camera tracks. The player's announcement runs PlayerReference, which finds the
 * camera parts, creates the follower and resets the view; from then on LateUpdate drives the
 * motion. Its handlers work out the wanted yaw, pitch and position, and MoveTarget then writes
 * them to the follower and eases the rig's distance. Zone events set new goals, which later frames
 * approach gradually.
 */
#include "game/camera/PlayerCamera.h"

#include "engine/assets/Schema.h"
#include "game/camera/AspectFraming.h"

#include "game/player/PlayerInputManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

#include <string>

namespace KESTRELBAY::StrideKit {

namespace {

// The climbing, hanging and swimming states, by authored class name: the camera needs no more of
// them than their identity.
constexpr std::string_view k_verticalFollowingStates[] = {
    "KESTRELBAY.StrideKit.SwimPlayerState",       "KESTRELBAY.StrideKit.PoleClimbingPlayerState",
    "KESTRELBAY.StrideKit.WallDragPlayerState",   "KESTRELBAY.StrideKit.LedgeHangingPlayerState",
    "KESTRELBAY.StrideKit.LedgeClimbingPlayerState",
};

}  // namespace

void PlayerCamera::Describe(engine::Schema<PlayerCamera>& s) {
    s.Field("player", &PlayerCamera::player);
    s.Field("maxDistance", &PlayerCamera::maxDistance);
    s.Field("initialAngle", &PlayerCamera::initialAngle);
    s.Field("heightOffset", &PlayerCamera::heightOffset);
    s.Field("verticalUpDeadZone", &PlayerCamera::verticalUpDeadZone);
    s.Field("verticalDownDeadZone", &PlayerCamera::verticalDownDeadZone);
    s.Field("verticalAirUpDeadZone", &PlayerCamera::verticalAirUpDeadZone);
    s.Field("verticalAirDownDeadZone", &PlayerCamera::verticalAirDownDeadZone);
    s.Field("maxVerticalSpeed", &PlayerCamera::maxVerticalSpeed);
    s.Field("maxAirVerticalSpeed", &PlayerCamera::maxAirVerticalSpeed);
    s.Field("canOrbit", &PlayerCamera::canOrbit);
    s.Field("canOrbitWithVelocity", &PlayerCamera::canOrbitWithVelocity);
    s.Field("orbitVelocityMultiplier", &PlayerCamera::orbitVelocityMultiplier);
    s.Field("yawAngle", &PlayerCamera::yawAngle);
    s.Field("verticalMaxRotation", &PlayerCamera::verticalMaxRotation);
    s.Field("verticalMinRotation", &PlayerCamera::verticalMinRotation);
    s.Field("canDetectCollisions", &PlayerCamera::canDetectCollisions);
    s.Field("collisionLayer", &PlayerCamera::collisionLayer);
    s.Field("collisionRadius", &PlayerCamera::collisionRadius);
    s.Field("onAreaDetection", &PlayerCamera::onAreaDetection);
    s.Operation("Reset", &PlayerCamera::Reset);
}

void PlayerCamera::Start() {
    Player::playerReference.AddListener(this, &PlayerCamera::PlayerReference);
    if (onAreaDetection) onAreaDetection->CameraEvent.AddListener(this, &PlayerCamera::ListnenCameraEvent);
}

void PlayerCamera::OnDisable() {
    Player::playerReference.RemoveListener(this, &PlayerCamera::PlayerReference);
    if (onAreaDetection) onAreaDetection->CameraEvent.RemoveListener(this, &PlayerCamera::ListnenCameraEvent);
}

// The order matters: InitializeCamera hands m_target to the virtual camera, so both must have been
// set by the two calls before it. Until isPlayerAssigned is true, HandleOffset and MoveTarget
// return at once.
void PlayerCamera::PlayerReference(engine::Transform& _playerReference) {
    player.Reset(_playerReference.GetComponent<Player>());
    InitializeComponents();
    InitializeFollower();
    InitializeCamera();
    isPlayerAssigned = true;
}

void PlayerCamera::InitializeComponents() {
    if (!player)
        if (engine::Runtime* rt = engine::Runtime::TryCurrent()) player.Reset(rt->FindFirstObjectOfType<Player>());
    m_camera.Reset(GetComponent<engine::VirtualCamera>());
    engine::Camera* main = engine::Camera::main();
    m_brain.Reset(main ? main->GetComponent<engine::CameraBrain>() : nullptr);
    framingTransposer.Reset(m_camera ? m_camera->framingTransposer() : nullptr);
    // FrameForScreen overwrites the camera's fieldOfView, so the authored value is read only when
    // the main camera is a new one. Reading it again on a later binding could take a widened angle
    // for the authored one and widen it further.
    if (main && main != m_lens.get()) {
        m_lens.Reset(main);
        m_authoredFieldOfView = main->fieldOfView;
    }
    // Must come before the distance is set, because it works out m_distanceScale: a maxDistance of
    // 15 at a scale of 1.2 starts the rig at 18.
    FrameForScreen();
    if (framingTransposer) framingTransposer->cameraDistance = maxDistance * m_distanceScale;

    if ((!m_camera || !m_brain || !framingTransposer) && !m_warnedUnbindable) {
        m_warnedUnbindable = true;
        engine::Log::Error("PlayerCamera on \"" + sceneObject().name() +
                           "\" needs a VirtualCamera with a FramingTransposer on its object and a CameraBrain on the "
                           "main camera; the view will not follow the player");
    }
}

void PlayerCamera::InitializeFollower() {
    engine::Scene* scene = sceneObject().scene();
    engine::SceneObject& follower = scene ? scene->CreateObject(std::string(k_targetName))
                                          : engine::Runtime::Current().CreateObject(std::string(k_targetName));
    m_target.Reset(&follower.transform());
    if (player) m_target->SetPosition(player->transform().position());
}

void PlayerCamera::InitializeCamera() {
    if (m_camera) {
        m_camera->follow = m_target;
        m_camera->lookAt = m_target;
    }
    Reset();
}

bool PlayerCamera::VerticalFollowingStates() {
    const EntityStateManager<Player>* states = player ? player->states() : nullptr;
    const EntityState<Player>* current = states ? states->current() : nullptr;
    if (!current) return false;
    const std::string_view name = current->type().qualifiedName();
    for (std::string_view s : k_verticalFollowingStates)
        if (name == s) return true;
    return false;
}

// Drops the accumulated orbit and goes straight to the goal height, ignoring the dead zones.
// Without a player the yaw and position keep their old values.
void PlayerCamera::Reset() {
    m_cameraDistance = maxDistance;
    m_cameraTargetPitch = initialAngle;
    if (player) {
        float yaw = engine::Mathf::Repeat(player->transform().eulerAngles().y, 360);
        if (yaw >= 360) yaw = 0;  // Repeat may round up to the length itself
        m_cameraTargetYaw = yaw;
        m_cameraTargetPosition = player->unsizedPosition() + engine::Vector3::up() * heightOffset;
    }
    MoveTarget();
    if (m_brain) {
        // The reset is a cut: the rig jumps to its new place instead of gliding there.
        if (m_camera) m_camera->InvalidateState();
        m_brain->ManualUpdate();
    }
    // ListnenCameraEvent goes back to these two values for a default setting. Matching
    // tempHeightoffset to heightOffset also ends any height easing still under way.
    defaultCameraDistance = maxDistance;
    defaultHeightOffset = heightOffset;
    tempHeightoffset = heightOffset;
}

// Starts from the authored field of view each time, so it can run every frame and follow a
// changing screen shape without the widening adding up.
void PlayerCamera::FrameForScreen() {
    if (!m_lens) {
        m_distanceScale = 1.f;
        return;
    }
    const AspectFraming framing = AspectFraming::For(engine::Screen::aspect(), m_authoredFieldOfView);
    m_lens->fieldOfView = framing.fieldOfView;
    m_distanceScale = framing.distanceScale;
}

// Framing runs first because MoveTarget needs this frame's distance scale. MoveTarget runs last,
// so HandleVelocityOrbit still works with the follower's rotation from before this frame's turn.
void PlayerCamera::LateUpdate() {
    FrameForScreen();
    HandleOrbit();
    HandleVelocityOrbit();
    HandleOffset();
    MoveTarget();
}

void PlayerCamera::HandleOrbit() {
    if (!canOrbit || !player) return;
    PlayerInputManager* inputs = player->inputs();
    if (!inputs) return;
    const engine::Vector3 look = inputs->GetLookDirection();
    // The negated test rejects a NaN look as well as a zero one; a NaN added to the yaw would
    // persist into later frames.
    if (!(look.sqrMagnitude() > 0)) return;
    // Mouse look counts as an amount per frame, so only the time scale applies and a scale of 0
    // stops it. Other look input counts as degrees per second: a value of 100 over 0.02 seconds
    // turns the view by 2 degrees.
    const float f = inputs->IsLookingWithMouse() ? engine::Time::timeScale() : engine::Time::deltaTime();
    m_cameraTargetYaw += look.x * f;
    m_cameraTargetPitch = ClampAngle(m_cameraTargetPitch - look.z * f, verticalMinRotation, verticalMaxRotation);
}

void PlayerCamera::HandleVelocityOrbit() {
    if (!canOrbitWithVelocity || !player || !m_target || !player->isGrounded()) return;
    // Only speed along the follower's sideways axis turns the view: 4 units per second with a
    // multiplier of 5 gives 20 degrees per second.
    const engine::Vector3 local = m_target->InverseTransformDirection(player->velocity);
    m_cameraTargetYaw += local.x * orbitVelocityMultiplier * engine::Time::deltaTime();
}

void PlayerCamera::HandleOffset() {
    if (!isPlayerAssigned || !player) return;
    const float dt = engine::Time::deltaTime();
    // Closes 0.3 times the delta time of the remaining gap, or 0.6 percent in a frame of 0.02
    // seconds. The clamp keeps a very long frame from overshooting.
    heightOffset = heightOffset + (tempHeightoffset - heightOffset) * engine::Mathf::Clamp01(0.3f * dt);

    const engine::Vector3 playerPosition = player->unsizedPosition();
    const float goal = playerPosition.y + heightOffset;
    float current = m_cameraTargetPosition.y;

    const bool groundSet = player->isGrounded() || VerticalFollowingStates();
    const float upZone = groundSet ? verticalUpDeadZone : verticalAirUpDeadZone;
    const float downZone = groundSet ? verticalDownDeadZone : verticalAirDownDeadZone;
    const float cap = (groundSet ? maxVerticalSpeed : maxAirVerticalSpeed) * dt;

    // Moves just far enough to bring the goal back to the zone's edge, and by no more than the
    // cap. With current 1, goal 2, a zone of 0.15 and a cap of 0.2, the step is the smaller of
    // 0.85 and 0.2, giving 1.2; a goal of 1.1 moves nothing. Downwards both amounts are negative,
    // so Max picks the shorter step.
    if (goal > current + upZone) current += engine::Mathf::Min(goal - current - upZone, cap);
    else if (goal < current - downZone) current += engine::Mathf::Max(goal - current + downZone, -cap);

    m_cameraTargetPosition = {playerPosition.x, current, playerPosition.z};
}

void PlayerCamera::MoveTarget() {
    if (!isPlayerAssigned || !m_target) return;
    m_target->SetPosition(m_cameraTargetPosition);
    float yaw = m_cameraTargetYaw;
    // The stored yaw is overwritten too, so turns from HandleVelocityOrbit cannot build up and
    // orbiting resumes from yawAngle when switched on.
    if (!canOrbit) {
        yaw = yawAngle;
        m_cameraTargetYaw = yawAngle;
    }
    m_target->SetRotation(engine::Quaternion::Euler(m_cameraTargetPitch, yaw, 0));
    if (framingTransposer) {
        float& d = framingTransposer->cameraDistance;
        const float goal = maxDistance * m_distanceScale;
        // Writes through the reference into the transposer. From 15 towards a goal of 10, a frame
        // of 0.02 seconds gives 14.97.
        d = d + (goal - d) * engine::Mathf::Clamp01(0.3f * engine::Time::deltaTime());
    }
}

// Casts against this object's own forward, over the unscaled maxDistance, and leaves the result in
// m_cameraDistance, which MoveTarget does not read.
void PlayerCamera::HandleCollision() {
    if (!canDetectCollisions || !player) return;
    engine::RaycastHit hit;
    // The cast starts inside the player's capsule, which it would never report.
    const bool found = engine::Physics::SphereCast(player->unsizedPosition(), collisionRadius, -transform().forward(), hit,
                                                   maxDistance, collisionLayer, engine::QueryTriggerInteraction::Ignore,
                                                   player->controller());
    m_cameraDistance = found ? hit.distance : maxDistance;
}

void PlayerCamera::ListnenCameraEvent(CameraSetting camSetting) {
    if (camSetting.DefaultCameraSetting) {
        maxDistance = defaultCameraDistance;
        tempHeightoffset = defaultHeightOffset;
    } else {
        maxDistance = camSetting.cameraDistance;
        tempHeightoffset = camSetting.heightOffset;
    }
}

// Corrects by one turn at most, and only beyond a full turn: 370 becomes 10, while 350 is not read
// as -10 and clamps to max.
float PlayerCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return engine::Mathf::Clamp(angle, min, max);
}

}  // namespace KESTRELBAY::StrideKit
