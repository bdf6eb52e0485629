#pragma once
// The controls screen: each listed action shows its keyboard key and gamepad button, and a click on
// either waits for the next key or button pressed and binds it in their place (Escape gives up). The
// bindings are written to the player's copy of the input asset in the data folder, which from then on
// wins over the shipped one; "defaults" removes the copy.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Keyboard.h"

#include <array>
#include <bitset>
#include <string>
#include <vector>

namespace engine {
class EventSystem;
class InputActionAsset;
class Text;
}  // namespace engine

namespace KESTRELBAY::StrideKit {

class UIAnimator;

class UIControls : public engine::Component {
public:
    static constexpr const char* k_assetPath = "input/PlayerInput.json";

    engine::Ref<engine::InputActionAsset> actions;
    std::vector<std::string> actionNames;
    std::vector<engine::Ref<engine::Text>> keyLabels;
    std::vector<engine::Ref<engine::Text>> gamepadLabels;
    engine::Ref<engine::Text> prompt;
    engine::Ref<UIAnimator> panel;

    static void Describe(engine::Schema<UIControls>& s);

    void Open();
    void Close();
    void RebindKey(int row);
    void RebindGamepad(int row);
    void ResetToDefaults();
    void Refresh();
    bool waiting() const { return m_row >= 0; }

    // The key or gamepad button now first bound to an action ("" when none).
    static std::string KeyOf(const engine::InputActionAsset& asset, const std::string& action);
    static std::string GamepadButtonOf(const engine::InputActionAsset& asset, const std::string& action);
    // Binds `control` ({"key": name} or {"gamepad": name}) as the action's first binding of that
    // device in the asset file's JSON text, writes the player's copy and applies it to `asset`. False
    // (logged) when the copy cannot be written.
    static bool Rebind(engine::InputActionAsset& asset, const std::string& action, bool keyboard, const std::string& control);

protected:
    void Start() override;
    void Update() override;

private:
    void Wait(int row, bool keyboard);
    void Finish(const std::string& control);
    int m_row = -1;
    bool m_keyboard = true;
    std::bitset<engine::Keyboard::k_keyCount> m_keysDown;
    std::bitset<engine::Gamepad::k_buttonCount> m_buttonsDown;
    engine::Ref<engine::EventSystem> m_pausedEvents;
};

}  // namespace KESTRELBAY::StrideKit
