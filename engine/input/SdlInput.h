#pragma once
// Turns SDL events into device state of an input system: keys, mouse motion, buttons and wheel,
// game-controller axes and buttons, controllers arriving and leaving, and focus loss (which lets go
// of every key and button, so nothing stays stuck while the window is away).
//
// The window code calls Handle for every event; the input system must outlive this object.

#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <array>

namespace engine {

class SdlInput {
public:
    explicit SdlInput(InputSystem& system) : m_system(system) {}
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // True when the event was input (and so taken up here).
    bool Handle(const SDL_Event& event);

    // The gamepad slot fed by an SDL joystick instance, or -1.
    int SlotOf(SDL_JoystickID id) const;

private:
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* controller = nullptr;
    };
    // Finds or assigns the slot of a controller; -1 when every slot is taken.
    int Slot(SDL_JoystickID id);
    void Axis(const SDL_ControllerAxisEvent& e);
    void Button(const SDL_ControllerButtonEvent& e);
    void Added(int deviceIndex);
    void Removed(SDL_JoystickID id);

    InputSystem& m_system;
    std::array<Pad, InputSystem::k_maxGamepads> m_pads;
};

}  // namespace engine
