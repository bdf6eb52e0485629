#pragma once
// The input service of a runtime: owns the devices and, in the poll-input phase of every frame, folds
// their state (or an active replay) into the actions of every enabled input-action asset.
//
// Created on first use by InputSystem::Get() and owned by the current runtime. Device state is set by
// SdlInput from window events, by UI code (touch) and by tests; polling allocates nothing.

#include "engine/core/Runtime.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/input/TouchControls.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {

class InputActionAsset;
class InputRecorder;
class Replay;

class InputSystem final : public Subsystem {
    struct Token {};

public:
    static constexpr int k_maxGamepads = 4;

    // The current runtime's input system, made and adopted by the runtime on first use.
    static InputSystem& Get();
    static InputSystem* TryGet();

    explicit InputSystem(Token);
    ~InputSystem() override;

    Keyboard& keyboard() { return m_keyboard; }
    const Keyboard& keyboard() const { return m_keyboard; }
    Mouse& mouse() { return m_mouse; }
    const Mouse& mouse() const { return m_mouse; }
    // Bindings read every pad; a pad that is not connected reads released.
    Gamepad& gamepad(int index = 0) { return m_gamepads[Slot(index)]; }
    const Gamepad& gamepad(int index = 0) const { return m_gamepads[Slot(index)]; }
    TouchControls& touch() { return m_touch; }
    const TouchControls& touch() const { return m_touch; }

    // While a replay is set it drives every action by name and device input is ignored; it advances
    // one frame per poll.
    Replay& StartReplay(std::unique_ptr<Replay> replay);
    void StopReplay();
    const Replay* replay() const { return m_replay.get(); }
    Replay* replay() { return m_replay.get(); }

    // The recorder captures one frame at the end of every poll; it detaches itself when destroyed.
    void SetRecorder(InputRecorder* recorder) { m_recorder = recorder; }
    InputRecorder* recorder() const { return m_recorder; }

    // A dialog that takes all input (a full-screen ad, a consent form): every enabled action set but
    // `keep` (which may be null) reads nothing until Unmute. What is held meanwhile is not a press
    // afterwards. Enable and Disable of the muted sets go on as usual.
    void MuteAllBut(const InputActionAsset* keep);
    void Unmute();
    bool muted() const { return m_muted; }

    void PollInput() override;

private:
    friend class InputActionAsset;
    void Register(InputActionAsset& asset);
    void Unregister(InputActionAsset& asset);
    static size_t Slot(int index) { return index < 0 || index >= k_maxGamepads ? 0 : static_cast<size_t>(index); }

    Keyboard m_keyboard;
    Mouse m_mouse;
    std::array<Gamepad, k_maxGamepads> m_gamepads;
    TouchControls m_touch;
    std::unique_ptr<Replay> m_replay;
    InputRecorder* m_recorder = nullptr;
    std::vector<InputActionAsset*> m_assets;
    bool m_muted = false;
    const InputActionAsset* m_unmuted = nullptr;
};

}  // namespace engine
