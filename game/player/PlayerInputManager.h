#pragma once
// Turns the player's input-action set into what the player and its states read: a movement direction
// along the lane, a look direction for the camera, a running flag taken from the stick, and pressed or
// held queries for the buttons.
//
// Only the stick's horizontal axis moves the player, and it drives world Z: the course is a lane.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/input/InputActionAsset.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

namespace KESTRELBAY::StrideKit {

class PlayerInputManager : public engine::Component {
public:
    // Authored as an asset path ("input/PlayerInput.json"); it must hold the twelve actions below.
    engine::Ref<engine::InputActionAsset> actions;

    static constexpr const char* k_mouseDeviceName = "Mouse";

    // Set by every movement read from a stick deflection of 0.9 or more, cleared by GetRunUp: running is
    // automatic, there is no run button.
    bool IsRunning = false;
    // Movement stays in world axes instead of turning with the camera.
    bool isPlatformer = false;

    static void Describe(engine::Schema<PlayerInputManager>& s);

    virtual void CacheActions();

    // (0, 0, z): the stick's horizontal axis through the cross dead zone, not normalised.
    virtual engine::Vector3 GetMovementDirection();
    // Raw mouse delta as (x, 0, y); a stick through the cross dead zone, axes crossed over.
    virtual engine::Vector3 GetLookDirection();
    // The movement direction turned by the camera's yaw (unless isPlatformer), normalised.
    virtual engine::Vector3 GetMovementCameraDirection();
    // Each axis on its own: x from axis.y, z from axis.x, both remapped past the dead zone.
    virtual engine::Vector3 GetAxisWithCrossDeadZone(engine::Vector2 axis);
    virtual bool IsLookingWithMouse();

    virtual bool GetRun();
    // Clears IsRunning; never reports a release.
    virtual bool GetRunUp();
    virtual bool GetJumpDown();
    virtual bool GetJumpUp();
    virtual bool GetDive();
    virtual bool GetSpinDown();
    virtual bool GetPickAndDropDown();
    virtual bool GetCrouchAndCraw();
    virtual bool GetAirDiveDown();
    virtual bool GetStompDown();
    virtual bool GetReleaseLedgeDown();
    virtual bool GetPauseDown();

    // All twelve actions were found: until then every query reads zero or false.
    bool ready() const { return m_movement != nullptr; }

protected:
    void OnCreate() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float deadZone() const;

    engine::InputAction* m_movement = nullptr;
    engine::InputAction* m_run = nullptr;  // looked up so that a set without it is refused; never read
    engine::InputAction* m_jump = nullptr;
    engine::InputAction* m_dive = nullptr;
    engine::InputAction* m_spin = nullptr;
    engine::InputAction* m_pickAndDrop = nullptr;
    engine::InputAction* m_crouch = nullptr;
    engine::InputAction* m_airDive = nullptr;
    engine::InputAction* m_stomp = nullptr;
    engine::InputAction* m_releaseLedge = nullptr;
    engine::InputAction* m_pause = nullptr;
    engine::InputAction* m_look = nullptr;
    engine::Ref<engine::Camera> m_camera;
};

}  // namespace KESTRELBAY::StrideKit
