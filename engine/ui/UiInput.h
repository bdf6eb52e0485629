#pragma once
// Pointer presses on the UI: which element is under a screen point, and button clicks. The window code
// feeds it mouse and touch events (HandleEvent); tests and replays call the pointer operations directly.
// Positions are screen pixels from the bottom-left corner.
//
// The element hit is the topmost raycast target (an enabled Graphic with raycastTarget set) whose
// rectangle holds the point: screen canvases from the highest sortingOrder down, in each the last one
// drawn. The press goes to the first Button on that element or above it. A click is a press and a
// release over the same button; it raises onClick only while the button is interactable.

#include "engine/math/Vector2.h"

#include <functional>

union SDL_Event;

namespace engine {

class Button;
class Graphic;

class UiInput {
public:
    // The topmost raycast target under the point, or null.
    static Graphic* Raycast(Vector2 screenPosition);
    // The button a press at the point goes to, or null.
    static Button* ButtonAt(Vector2 screenPosition);
    static bool IsPointerOverUi(Vector2 screenPosition) { return Raycast(screenPosition) != nullptr; }

    // True when the press landed on a raycast target (other input should then ignore it). A press on
    // an on-screen control holds that control for the pointer (`pointer`: -1 the mouse, else a finger)
    // until the pointer lifts.
    static bool PointerDown(Vector2 screenPosition, long long pointer = -1);
    static void PointerMove(Vector2 screenPosition, long long pointer = -1);
    static void PointerUp(Vector2 screenPosition, long long pointer = -1);
    static void Click(Vector2 screenPosition) {
        PointerDown(screenPosition);
        PointerUp(screenPosition);
    }
    // Called with the screen point of every completed click (the recorder writes them into replays).
    static void SetClickListener(std::function<void(Vector2)> listener);

    // Lets go of a press without clicking (focus loss).
    static void Cancel();
    static Button* pressedButton();

    // Left mouse button and touch events of a window whose size is windowWidth x windowHeight in SDL's
    // window coordinates; mouse events SDL makes up from touches are skipped. True when it was taken.
    static bool HandleEvent(const SDL_Event& event, int windowWidth, int windowHeight);
};

}  // namespace engine
