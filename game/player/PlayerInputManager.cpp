/*
 * Looks up the player's actions by name in one input set, then answers each button or stick query
 * by reading that set at the moment of the call. CacheActions runs at creation and binds all the
 * actions or none, so an unbound manager simply reads as idle. The run flag outlives a call:
 * GetMovementDirection rewrites it and GetRun merely returns it, so movement has to be read first
 * for GetRun to be current.
 */
#include "game/player/PlayerInputManager.h"

#include "engine/assets/Schema.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/DeadZone.h"
#include "engine/math/Quaternion.h"

#include <string>

namespace KESTRELBAY::StrideKit {

namespace {

// The action pointers point into the set: a set that is gone reads as no input at all.
bool Down(const engine::Ref<engine::InputActionAsset>& set, const engine::InputAction* action) {
    // The set is tested first: once it is gone the action pointer dangles, and the short circuit
    // keeps it from being dereferenced.
    return set && action && action->WasPressedThisFrame();
}
bool Up(const engine::Ref<engine::InputActionAsset>& set, const engine::InputAction* action) {
    return set && action && action->WasReleasedThisFrame();
}
bool Held(const engine::Ref<engine::InputActionAsset>& set, const engine::InputAction* action) {
    return set && action && action->IsPressed();
}
engine::Vector2 Value(const engine::Ref<engine::InputActionAsset>& set, const engine::InputAction* action) {
    return set && action ? action->ReadVector2() : engine::Vector2::zero();
}

}  // namespace

void PlayerInputManager::CacheActions() {
    m_movement = m_run = m_jump = m_dive = m_spin = m_pickAndDrop = m_crouch = m_airDive = m_stomp = m_releaseLedge =
        m_pause = m_look = nullptr;
    if (!actions) {
        engine::Log::Error("PlayerInputManager on \"" + sceneObject().name() + "\" has no input actions: it reads no input");
        return;
    }
    struct Slot {
        const char* name;
        engine::InputAction* PlayerInputManager::*member;
    };
    static constexpr Slot k_slots[] = {
        {"Movement", &PlayerInputManager::m_movement}, {"Run", &PlayerInputManager::m_run},
        {"Jump", &PlayerInputManager::m_jump},         {"Dive", &PlayerInputManager::m_dive},
        {"Spin", &PlayerInputManager::m_spin},         {"PickAndDrop", &PlayerInputManager::m_pickAndDrop},
        {"Crouch", &PlayerInputManager::m_crouch},     {"AirDive", &PlayerInputManager::m_airDive},
        {"Stomp", &PlayerInputManager::m_stomp},       {"ReleaseLedge", &PlayerInputManager::m_releaseLedge},
        {"Pause", &PlayerInputManager::m_pause},       {"Look", &PlayerInputManager::m_look},
    };
    std::string missing;
    for (const Slot& slot : k_slots) {
        this->*slot.member = actions->FindAction(slot.name);
        // Collects every absent name before giving up, so that one log line reports them all:
        // "Run", "Look" when those two are absent.
        if (!(this->*slot.member)) missing += (missing.empty() ? "\"" : ", \"") + std::string(slot.name) + "\"";
    }
    if (missing.empty()) return;
    // All or nothing: a half-bound player would be stranger to play than one that does not move.
    for (const Slot& slot : k_slots) this->*slot.member = nullptr;
    engine::Log::Error("PlayerInputManager on \"" + sceneObject().name() + "\": input actions \"" + actions->path() +
                       "\" lack " + missing + "; the player reads no input");
}

float PlayerInputManager::deadZone() const { return actions ? actions->deadZone() : engine::k_defaultDeadZoneMin; }

engine::Vector3 PlayerInputManager::GetAxisWithCrossDeadZone(engine::Vector2 axis) {
    const float d = deadZone();
    return {engine::CrossDeadZoneAxis(axis.y, d), 0, engine::CrossDeadZoneAxis(axis.x, d)};
}

// Running is judged on the raw axis, before the dead zone: 0.95 or -0.95 sets the flag, 0.5 or a
// centred stick clears it again. The 0 passed as the second axis keeps x at zero.
engine::Vector3 PlayerInputManager::GetMovementDirection() {
    const float h = Value(actions, m_movement).x;
    IsRunning = h >= 0.9f || h <= -0.9f;
    return GetAxisWithCrossDeadZone({h, 0});
}

engine::Vector3 PlayerInputManager::GetMovementCameraDirection() {
    engine::Vector3 v = GetMovementDirection();
    // Returns before normalising, since a zero vector has no direction; the run flag is already
    // updated by then.
    if (v == engine::Vector3::zero()) return v;
    if (!isPlatformer && m_camera) {
        // Taking only the yaw keeps the direction level when the camera looks down; half a turn
        // makes (0, 0, 1) into (0, 0, -1).
        const float yaw = m_camera->transform().eulerAngles().y;
        v = engine::Quaternion::AngleAxis(yaw, engine::Vector3::up()) * v;
    }
    // The amount of tilt is lost here: half and full deflection both give length 1. A caller that
    // needs it must use GetMovementDirection.
    return v.normalized();
}

engine::Vector3 PlayerInputManager::GetLookDirection() {
    const engine::Vector2 a = Value(actions, m_look);
    // A mouse delta of (3, 1) gives (3, 0, 1), but a stick pushed only sideways ends up in z, not
    // x, so a caller has to ask IsLookingWithMouse to tell the axes apart.
    if (IsLookingWithMouse()) return {a.x, 0, a.y};
    return GetAxisWithCrossDeadZone(a);
}

bool PlayerInputManager::IsLookingWithMouse() {
    if (!actions || !m_look) return false;
    const engine::InputControl* control = m_look->activeControl();
    return control && control->deviceName == k_mouseDeviceName;
}

bool PlayerInputManager::GetRun() { return IsRunning; }

// The flag stays clear only until the next movement read: a stick still at 0.9 or more sets it
// again.
bool PlayerInputManager::GetRunUp() {
    IsRunning = false;
    return false;
}

bool PlayerInputManager::GetJumpDown() { return Down(actions, m_jump); }
bool PlayerInputManager::GetJumpUp() { return Up(actions, m_jump); }
bool PlayerInputManager::GetDive() { return Held(actions, m_dive); }
bool PlayerInputManager::GetSpinDown() { return Down(actions, m_spin); }
bool PlayerInputManager::GetPickAndDropDown() { return Down(actions, m_pickAndDrop); }
bool PlayerInputManager::GetCrouchAndCraw() { return Held(actions, m_crouch); }
bool PlayerInputManager::GetAirDiveDown() { return Down(actions, m_airDive); }
bool PlayerInputManager::GetStompDown() { return Down(actions, m_stomp); }
bool PlayerInputManager::GetReleaseLedgeDown() { return Down(actions, m_releaseLedge); }
bool PlayerInputManager::GetPauseDown() { return Down(actions, m_pause); }

void PlayerInputManager::OnCreate() { CacheActions(); }

void PlayerInputManager::Start() {
    // Looked up once, so a main camera chosen later is not followed.
    m_camera.Reset(engine::Camera::main());
    if (actions) actions->Enable();
}

void PlayerInputManager::OnEnable() {
    if (actions) actions->Enable();
}

void PlayerInputManager::OnDisable() {
    if (actions) actions->Disable();
}

void PlayerInputManager::Describe(engine::Schema<PlayerInputManager>& s) {
    s.Field("actions", &PlayerInputManager::actions);
    s.Field("isPlatformer", &PlayerInputManager::isPlatformer);
}

}  // namespace KESTRELBAY::StrideKit
