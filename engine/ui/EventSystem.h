#pragma once
// Keyboard and gamepad use of the UI (one event system at a time: the oldest enabled one): one selected button at a time, moved by the "Navigate" action
// (at once on a press, again after repeatDelay while held, then every repeatRate, in unscaled time so
// that menus work while the game is paused), pressed by "Submit", and "Cancel" presses the screen's
// cancel button (Button.cancel). The actions come from an input-action asset
// (input/UIInput.json), so replays drive the UI by the same names.
//
//   {"type": "EventSystem", "actions": "input/UIInput.json", "firstSelected": "#play"}
//
// Only the topmost layer navigates: the enabled screen canvases of the highest sorting order that hold
// a navigable button. A panel on a canvas above the rest therefore keeps the selection to itself.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector2.h"

#include <vector>

namespace engine {

class Button;
class InputAction;
class InputActionAsset;
class SceneObject;

enum class MoveDirection { Left, Right, Up, Down };

class EventSystem : public Component {
public:
    Ref<InputActionAsset> actions;
    Ref<Button> firstSelected;
    float repeatDelay = 0.5f;
    float repeatRate = 0.1f;

    static constexpr int k_executionOrder = 500;  // after the game's own input handling of the frame

    static void Describe(Schema<EventSystem>& s);
    ~EventSystem() override;

    // The event system in use: the longest enabled one; null when there is none.
    static EventSystem* current();

    Button* selected() const;
    SceneObject* currentSelectedGameObject() const;
    void SetSelectedGameObject(SceneObject* object);
    void SetSelected(Button* button);
    // The first navigable button: firstSelected when it can be, otherwise the top left one of the
    // topmost layer. Null when none.
    Button* DefaultSelectable() const;

    // The Navigate value of this frame.
    Vector2 moveVector() const;

    // Navigation steps, also for tests walking the selection graph.
    void Move(MoveDirection direction);
    void Submit();
    void Cancel();

    // Submit and Cancel wait for the next frame: a panel opened by a key must not be answered by the
    // same key press.
    void IgnoreSubmitAndCancelThisFrame();

    // Every navigable button of the topmost layer, in drawing order.
    static void Selectables(std::vector<Button*>& out);
    // Where a move from `from` goes: its explicit target, or the nearest navigable button of the
    // topmost layer in that direction. Null when there is none.
    static Button* FindSelectable(const Button& from, MoveDirection direction);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Ref<Button> m_selected;
    InputAction* m_navigate = nullptr;
    InputAction* m_submit = nullptr;
    InputAction* m_cancel = nullptr;
    bool m_holding = false;
    MoveDirection m_heldDirection = MoveDirection::Left;
    float m_holdStart = 0.f;
    float m_lastMove = 0.f;
    bool m_repeating = false;
    uint64_t m_ignoreFrame = ~0ull;
};

}  // namespace engine
