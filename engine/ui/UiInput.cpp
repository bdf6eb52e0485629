#include "engine/ui/UiInput.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

#include <SDL.h>

namespace engine {

namespace {
Ref<Button> g_pressed;

// The last raycast target drawn under the point: the topmost one.
Graphic* HitInCanvas(const Canvas& canvas, Vector2 point) {
    Graphic* hit = nullptr;
    ui::VisitCanvas(canvas, [&](SceneObject& o, const Rect& r) {
        if (!r.Contains(point)) return;
        for (auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) {
                hit = g;
                break;
            }
    });
    return hit;
}

bool Usable(const Canvas* c) { return c->isActiveAndEnabled() && c->isRootCanvas(); }
}  // namespace

Graphic* UiInput::Raycast(Vector2 p) {
    const auto& canvases = Canvas::enabledCanvases();
    Graphic* best = nullptr;
    int bestOrder = 0;
    // Equal sorting orders draw in enable order, so the later canvas is on top.
    for (Canvas* c : canvases) {
        if (!Usable(c) || c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        if (best && c->sortingOrder < bestOrder) continue;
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
        if (Mathf::Abs(along) < 1e-6f) continue;
        const float distance = Vector3::Dot(t.position() - origin, normal) / along;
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
    for (SceneObject* o = g ? &g->sceneObject() : nullptr; o; o = o->parentObject())
        if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

bool UiInput::PointerDown(Vector2 p) {
    Cancel();
    Graphic* g = Raycast(p);
    if (!g) return false;
    for (SceneObject* o = &g->sceneObject(); o; o = o->parentObject())
        if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) {
            if (b->interactable) {
                b->m_pressed = true;
                g_pressed.Reset(b);
            }
            break;
        }
    return true;
}

void UiInput::PointerUp(Vector2 p) {
    Button* b = g_pressed.get();
    g_pressed.Reset();
    if (!b) return;
    b->m_pressed = false;
    if (ButtonAt(p) == b) b->Click();
}

void UiInput::Cancel() {
    if (Button* b = g_pressed.get()) b->m_pressed = false;
    g_pressed.Reset();
}

Button* UiInput::pressedButton() { return g_pressed.get(); }

bool UiInput::HandleEvent(const SDL_Event& e, int windowWidth, int windowHeight) {
    const float sx = static_cast<float>(Screen::width()) / static_cast<float>(windowWidth > 0 ? windowWidth : 1);
    const float sy = static_cast<float>(Screen::height()) / static_cast<float>(windowHeight > 0 ? windowHeight : 1);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return false;
            const Vector2 p{static_cast<float>(e.button.x) * sx, static_cast<float>(windowHeight - e.button.y) * sy};
            if (e.type == SDL_MOUSEBUTTONDOWN) return PointerDown(p);
            const bool over = IsPointerOverUi(p);
            PointerUp(p);
            return over;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const Vector2 p{e.tfinger.x * static_cast<float>(Screen::width()), (1.f - e.tfinger.y) * static_cast<float>(Screen::height())};
            if (e.type == SDL_FINGERDOWN) return PointerDown(p);
            const bool over = IsPointerOverUi(p);
            PointerUp(p);
            return over;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Cancel();
            return false;
        default:
            return false;
    }
}

}  // namespace engine
