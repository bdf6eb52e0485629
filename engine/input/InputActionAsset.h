#pragma once
// A set of named input actions with their bindings, from a JSON asset:
//
//   {"type": "InputActions", "deadZone": 0.125, "actions": [
//     {"name": "Movement", "kind": "Value2D", "bindings": [
//       {"composite": "keys", "up": "W", "down": "S", "left": "A", "right": "D",
//        "modifier": ["LeftShift", "RightShift"], "modifierScale": 0.5},
//       {"gamepad": "leftStick"}, {"touch": "joystick"}]},
//     {"name": "Jump", "kind": "Button", "bindings": [{"key": "Space"}, {"gamepad": "buttonSouth"}, {"touch": "Jump"}]},
//     {"name": "Look", "kind": "Value2D", "bindings": [{"mouse": "delta"}, {"gamepad": "rightStick", "deadZone": 0.2}]}]}
//
// A keys composite may name "modifier" keys: while one is held its value is scaled by "modifierScale",
// the keyboard's way to a part deflection (walking where a full one runs).
//
// A set starts disabled; while disabled every action reads zero and false. Components that share one
// set share its state: Enable and Disable are switches, not counts.

#include "engine/assets/AssetError.h"
#include "engine/assets/Asset.h"
#include "engine/input/DeadZone.h"
#include "engine/input/InputAction.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputSystem;

class InputActionAsset : public Asset {
public:
    InputActionAsset() = default;
    ~InputActionAsset() override;

    // Reads the JSON form above; every problem goes to `errors` as `file: json/path: what is wrong`.
    // Null when there was any.
    static std::unique_ptr<InputActionAsset> Parse(std::string_view jsonText, const std::string& file,
                                                   std::vector<AssetError>& errors);

    InputAction* FindAction(std::string_view name);
    const InputAction* FindAction(std::string_view name) const;
    std::span<InputAction> actions() { return m_actions; }
    std::span<const InputAction> actions() const { return m_actions; }

    // Minimum radial dead zone of the stick bindings.
    float deadZone() const { return m_deadZone; }

    // Takes the bindings of the actions `other` has under the same name and kind (rebinding).
    void AdoptBindings(const InputActionAsset& other);

    void Enable();
    void Disable();
    bool enabled() const { return m_enabled; }

private:
    friend class InputSystem;
    void Poll(const InputSystem& system);

    std::vector<InputAction> m_actions;
    float m_deadZone = k_defaultDeadZoneMin;
    bool m_enabled = false;
};

}  // namespace engine
