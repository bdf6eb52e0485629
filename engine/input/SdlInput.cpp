/*
 * Translates SDL events into calls on the input system's keyboard, mouse and gamepads. Handle
 * sorts an event by type, and the lookup functions at the top turn SDL codes into the engine's
 * own, giving nullopt for a code without a counterpart, which is then dropped. Controllers go
 * through the slot table m_pads, whose index is also the gamepad index in the input system. A slot
 * is taken by the first event that brings a new joystick id and is freed on removal, so later
 * events find their gamepad by id alone.
 */
#include "engine/input/SdlInput.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <optional>
#include <string>

namespace engine {

namespace {

std::optional<Key> KeyOf(SDL_Scancode code) {
    switch (code) {
// The key list expands this once per key, giving one case each. Two keys with the same scancode
// would be a duplicate case label and fail to compile.
#define ENGINE_KEY_CASE(e, name, sdl) \
    case SDL_SCANCODE_##sdl: return Key::e;
        ENGINE_INPUT_KEYS(ENGINE_KEY_CASE)
#undef ENGINE_KEY_CASE
        default: return std::nullopt;
    }
}

std::optional<MouseButton> MouseButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        case SDL_BUTTON_X1: return MouseButton::Back;
        case SDL_BUTTON_X2: return MouseButton::Forward;
        default: return std::nullopt;
    }
}

// The triggers are missing here because SDL reports them as axes; Axis feeds them.
std::optional<GamepadButton> PadButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStickPress;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStickPress;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        default: return std::nullopt;
    }
}

// SDL axes run -32768..32767; the negative end is one step longer, so both ends reach exactly 1.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f); }

}  // namespace

// A slot can hold an id without an open controller, when an axis or button event claimed it before
// Added ran, hence the null check.
SdlInput::~SdlInput() {
    for (auto& p : m_pads)
        if (p.controller) SDL_GameControllerClose(p.controller);
}

// Free entries hold the id -1, so the argument has to be a real instance id.
int SdlInput::SlotOf(SDL_JoystickID id) const {
    for (size_t i = 0; i < m_pads.size(); ++i)
        if (m_pads[i].id == id) return static_cast<int>(i);
    return -1;
}

// Looks for the id first, so a known controller never takes a second slot, then claims the lowest
// free one. With slots 0 and 1 in use and 0 freed, the next new controller becomes gamepad 0.
// Connecting happens here, before the caller sets any state on that gamepad.
int SdlInput::Slot(SDL_JoystickID id) {
    if (int s = SlotOf(id); s >= 0) return s;
    for (size_t i = 0; i < m_pads.size(); ++i)
        if (m_pads[i].id < 0) {
            m_pads[i].id = id;
            m_system.gamepad(static_cast<int>(i)).SetConnected(true);
            return static_cast<int>(i);
        }
    return -1;
}

bool SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is no new press.
            if (e.key.repeat) return true;
            // A key without a counterpart changes nothing, but the event still counts as taken.
            if (auto key = KeyOf(e.key.keysym.scancode)) m_system.keyboard().SetKey(*key, e.type == SDL_KEYDOWN);
            return true;
        case SDL_MOUSEMOTION:
            // Touch screens also send mouse events; those are not the mouse.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            // SDL's yrel grows downwards, so it is negated to make upward motion positive: xrel 3
            // and yrel 5 give {3, -5}.
            m_system.mouse().AddDelta({static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            if (auto b = MouseButtonOf(e.button.button)) m_system.mouse().SetButton(*b, e.type == SDL_MOUSEBUTTONDOWN);
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // With flipped (natural) scrolling SDL reports the opposite sign and says so in
            // direction. Multiplying by -1 undoes that: a flipped preciseY of 1.5 is passed on as
            // -1.5.
            const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            m_system.mouse().AddScroll({e.wheel.preciseX * sign, e.wheel.preciseY * sign});
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: Axis(e.caxis); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: Button(e.cbutton); return true;
        // Here which is a device index, while in the removal event and in axis and button events
        // it is the joystick instance id. The two must not be mixed.
        case SDL_CONTROLLERDEVICEADDED: Added(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: Removed(e.cdevice.which); return true;
        case SDL_WINDOWEVENT:
            // Other window events are left to the caller.
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            // A key let go while another window has the focus sends no key-up here, so everything
            // held is released now. Gamepads keep their state.
            m_system.keyboard().ReleaseAll();
            m_system.mouse().ReleaseButtons();
            return true;
        default: return false;
    }
}

void SdlInput::Axis(const SDL_ControllerAxisEvent& e) {
    const int slot = Slot(e.which);
    if (slot < 0) return;
    Gamepad& pad = m_system.gamepad(slot);
    const float v = AxisValue(e.value);
    auto setAxis = [&](GamepadStick s, bool y) {
        // An event carries one axis only, so the other component is taken from the stick's present
        // value. With the stick at (0.5, 0), a raw left y of -32768 becomes v = -1 and the stick
        // ends at (0.5, 1).
        Vector2 value = pad.stick(s).value;
        // SDL's stick y grows downwards; ours grows upwards.
        (y ? value.y : value.x) = y ? -v : v;
        pad.SetStick(s, value);
    };
    switch (e.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: setAxis(GamepadStick::Left, false); break;
        case SDL_CONTROLLER_AXIS_LEFTY: setAxis(GamepadStick::Left, true); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: setAxis(GamepadStick::Right, false); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: setAxis(GamepadStick::Right, true); break;
        // SDL's trigger axes run from 0 to 32767, so v lies in 0..1 and is passed on as an
        // analogue button value.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: pad.SetButtonValue(GamepadButton::LeftTrigger, v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: pad.SetButtonValue(GamepadButton::RightTrigger, v); break;
        default: break;
    }
}

// Like Axis, this may claim a slot for an id not seen before; with every slot taken the event is
// dropped.
void SdlInput::Button(const SDL_ControllerButtonEvent& e) {
    const int slot = Slot(e.which);
    if (slot < 0) return;
    if (auto b = PadButtonOf(e.button)) m_system.gamepad(slot).SetButton(*b, e.state == SDL_PRESSED);
}

void SdlInput::Added(int deviceIndex) {
    // SDL only sends a controller's events once it is open.
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning("gamepad " + std::to_string(deviceIndex) + " cannot be opened: " + SDL_GetError());
        return;
    }
    // A device index can shift as devices come and go. The instance id stays the same while the
    // device is attached and is what later events carry.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const int slot = Slot(id);
    if (slot < 0 || m_pads[static_cast<size_t>(slot)].controller) {
        // Every slot is taken, or SDL reported a pad that is open already.
        if (slot < 0) Log::Warning("more than " + std::to_string(InputSystem::k_maxGamepads) + " gamepads: one is ignored");
        // SDL counts opens of the same device, so for a pad that is open already this gives back
        // only the extra open, and the stored pointer remains usable.
        SDL_GameControllerClose(controller);
        return;
    }
    m_pads[static_cast<size_t>(slot)].controller = controller;
}

// Uses SlotOf rather than Slot, so that removing an ignored controller does not claim a slot for
// it.
void SdlInput::Removed(SDL_JoystickID id) {
    const int slot = SlotOf(id);
    if (slot < 0) return;
    Pad& p = m_pads[static_cast<size_t>(slot)];
    if (p.controller) SDL_GameControllerClose(p.controller);
    // The controller has to be closed before this, as the reset drops the pointer. It also puts
    // the id back to -1, which makes the slot free again.
    p = Pad{};
    m_system.gamepad(slot).SetConnected(false);
}

}  // namespace engine
