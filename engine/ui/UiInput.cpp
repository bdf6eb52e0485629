/*
 * Turns mouse and touch events into presses on UI elements, with the state between events held in
 * file-level globals. HandleEvent converts positions to screen pixels and calls the pointer
 * methods. A press raycasts, then climbs from the element hit, looking first for an on-screen
 * control and only then for a button. A control stays bound to its pointer until release, while a
 * button click needs the release to land on the button pressed.
 */
#include "engine/ui/UiInput.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/UiLayout.h"

#include <array>

#include <SDL.h>

namespace engine {

namespace {
// One press shared by all pointers: a new press that takes no control replaces it, and the release
// of a pointer holding no control ends it.
Ref<Button> g_pressed;
std::function<void(Vector2)> g_clickListener;

// Pointers holding an on-screen control: the mouse and up to ten fingers.
struct Held {
    // Means something only while `control` is set; a slot with an empty control is free.
    long long pointer = 0;
    Ref<OnScreenControl> control;
};
std::array<Held, 11> g_held;

Held* HeldBy(long long pointer) {
    for (Held& h : g_held)
        if (h.control && h.pointer == pointer) return &h;
    return nullptr;
}

// The last raycast target drawn under the point: the topmost one.
Graphic* HitInCanvas(const Canvas& canvas, Vector2 point) {
    Graphic* hit = nullptr;
    ui::VisitCanvas(canvas, [&](SceneObject& o, const Rect& r, const Rect* clip) {
        // Skips this element only: the walk still goes on to its children, which may reach outside
        // their parent's rectangle.
        if (!r.Contains(point) || (clip && !clip->Contains(point)) || !CanvasGroup::ReceivesPointer(o)) return;
        for (auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) {
                hit = g;
                break;
            }
    });
    return hit;
}

// Nested canvases are left out because the walk from their root canvas already covers them.
bool Usable(const Canvas* c) { return c->isActiveAndEnabled() && c->isRootCanvas(); }
}  // namespace

Graphic* UiInput::Raycast(Vector2 p) {
    const auto& canvases = Canvas::enabledCanvases();
    Graphic* best = nullptr;
    int bestOrder = 0;
    // Equal sorting orders draw in enable order, so the later canvas is on top.
    for (Canvas* c : canvases) {
        if (!Usable(c) || c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        // With orders 5, 3, 5 and a hit in the first, the second is skipped and a hit in the third
        // replaces the first.
        if (best && c->sortingOrder < bestOrder) continue;
        // Rectangles in the walk are in canvas units: at scale factor 2, pixel (400, 200) is
        // tested as (200, 100).
        if (Graphic* g = HitInCanvas(*c, p / c->scaleFactor())) {
            best = g;
            bestOrder = c->sortingOrder;
        }
    }
    if (best) return best;

    // World canvases: where the ray through the point meets each canvas plane, nearest first.
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    const Vector3 origin = cam->transform().position();
    const Vector3 dir = cam->ScreenPointToDirection(p);
    float bestDistance = 0.f;
    for (Canvas* c : canvases) {
        if (!Usable(c) || c->renderMode != RenderMode::WorldSpace) continue;
        const Transform& t = c->transform();
        const Vector3 normal = t.forward();
        const float along = Vector3::Dot(dir, normal);
        // A ray almost parallel to the plane has no usable meeting point, and the division below
        // would blow up.
        if (Mathf::Abs(along) < 1e-6f) continue;
        const float distance = Vector3::Dot(t.position() - origin, normal) / along;
        // Drops planes behind the camera and those no nearer than the best hit. A nearer canvas
        // without a hit doesn't block the ones behind it.
        if (distance <= 0.f || (best && distance >= bestDistance)) continue;
        const Vector3 local = t.InverseTransformPoint(origin + dir * distance);
        if (Graphic* g = HitInCanvas(*c, {local.x, local.y})) {
            best = g;
            bestDistance = distance;
        }
    }
    return best;
}

Button* UiInput::ButtonAt(Vector2 p) {
    Graphic* g = Raycast(p);
    // A disabled button is passed over and the climb goes on to the parents.
    for (SceneObject* o = g ? &g->sceneObject() : nullptr; o; o = o->parentObject())
        if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

bool UiInput::PointerDown(Vector2 p, long long pointer) {
    // A pointer that presses again while still holding a control lets go of it first, so it never
    // holds two.
    if (Held* h = HeldBy(pointer)) {
        h->control->PointerUp();
        h->control.Reset();
    }
    Graphic* g = Raycast(p);
    for (SceneObject* o = g ? &g->sceneObject() : nullptr; o; o = o->parentObject())
        if (OnScreenControl* c = o->GetComponent<OnScreenControl>(); c && c->isActiveAndEnabled()) {
            for (Held& h : g_held)
                if (!h.control) {
                    h.pointer = pointer;
                    h.control.Reset(c);
                    c->PointerDown(p);
                    break;
                }
            // Leaves before Cancel and the selection code, so a finger on a control disturbs
            // neither a button press nor the selection.
            return true;
        }
    Cancel();
    EventSystem* events = EventSystem::current();
    if (!g) {
        // A press on empty space lets go of the selection (UIFocusKeeper brings it back).
        if (events) events->SetSelected(nullptr);
        return false;
    }
    for (SceneObject* o = &g->sceneObject(); o; o = o->parentObject())
        if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
            // A button that is not interactable still ends the climb, so the press doesn't fall
            // through to a button above it.
            if (b->IsInteractable()) {
                b->m_pressed = true;
                g_pressed.Reset(b);
                if (events && b->IsNavigable()) events->SetSelected(b);
            }
            break;
        }
    return true;
}

void UiInput::PointerMove(Vector2 p, long long pointer) {
    if (Held* h = HeldBy(pointer)) h->control->PointerMove(p);
}

void UiInput::PointerUp(Vector2 p, long long pointer) {
    if (Held* h = HeldBy(pointer)) {
        h->control->PointerUp();
        h->control.Reset();
        return;
    }
    Button* b = g_pressed.get();
    // Cleared before the listener and Click run, so code they call finds no press pending.
    g_pressed.Reset();
    if (!b) return;
    b->m_pressed = false;
    // Raycasts again at the release point; sliding off the button drops the click.
    if (ButtonAt(p) != b) return;
    if (g_clickListener) g_clickListener(p);
    b->Click();
}

void UiInput::SetClickListener(std::function<void(Vector2)> listener) { g_clickListener = std::move(listener); }

void UiInput::Cancel() {
    if (Button* b = g_pressed.get()) b->m_pressed = false;
    g_pressed.Reset();
}

namespace {
void ReleaseControls() {
    for (Held& h : g_held)
        if (OnScreenControl* c = h.control.get()) {
            c->PointerUp();
            h.control.Reset();
        }
}
}  // namespace

Button* UiInput::pressedButton() { return g_pressed.get(); }

bool UiInput::HandleEvent(const SDL_Event& e, int windowWidth, int windowHeight) {
    const float sx = static_cast<float>(Screen::width()) / static_cast<float>(windowWidth > 0 ? windowWidth : 1);
    // SDL's window size can differ from the screen's pixel size: in a window 800 wide with a 1600
    // pixel screen, x 100 becomes 200. The 1 avoids dividing by zero.
    const float sy = static_cast<float>(Screen::height()) / static_cast<float>(windowHeight > 0 ? windowHeight : 1);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return false;
            // SDL counts y down from the top, hence the subtraction.
            const Vector2 p{static_cast<float>(e.button.x) * sx, static_cast<float>(windowHeight - e.button.y) * sy};
            if (e.type == SDL_MOUSEBUTTONDOWN) return PointerDown(p);
            // Asked before PointerUp, since the click may change what lies under the point.
            const bool over = IsPointerOverUi(p);
            PointerUp(p);
            return over;
        }
        case SDL_MOUSEMOTION: {
            // Mouse motion counts as taken only while the mouse, pointer -1, holds a control.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !HeldBy(-1)) return false;
            PointerMove({static_cast<float>(e.motion.x) * sx, static_cast<float>(windowHeight - e.motion.y) * sy});
            return true;
        }
        case SDL_FINGERMOTION: {
            // The mask keeps the id non-negative, so a finger can't be mistaken for the mouse's
            // -1. Every finger event must use the same mask to find its slot.
            const long long id = static_cast<long long>(e.tfinger.fingerId & 0x7fffffff);
            if (!HeldBy(id)) return false;
            PointerMove({e.tfinger.x * static_cast<float>(Screen::width()), (1.f - e.tfinger.y) * static_cast<float>(Screen::height())}, id);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window, 0 to 1 from the top left, so they need
            // no window size.
            const Vector2 p{e.tfinger.x * static_cast<float>(Screen::width()), (1.f - e.tfinger.y) * static_cast<float>(Screen::height())};
            const long long id = static_cast<long long>(e.tfinger.fingerId & 0x7fffffff);
            if (e.type == SDL_FINGERDOWN) return PointerDown(p, id);
            const bool over = IsPointerOverUi(p);
            PointerUp(p, id);
            return over;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The release may go to another window, which would leave the button pressed and
                // the controls held.
                Cancel();
                ReleaseControls();
            }
            return false;
        default:
            return false;
    }
}

}  // namespace engine
