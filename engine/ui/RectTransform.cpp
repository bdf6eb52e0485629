/*
 * Works out where a UI element lies from its anchors, pivot and offsets. Layout resolves one
 * element against its parent's rectangle, and rect() applies it down the chain from the root
 * canvas, or from the screen if there is none. screenRect() takes the rectangle from the canvas
 * walk and scales it to pixels.
 */
#include "engine/ui/RectTransform.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {
Canvas* RootCanvasOn(const SceneObject& o) {
    Canvas* c = o.GetComponent<Canvas>();
    return c && c->isActiveAndEnabled() && c->isRootCanvas() ? c : nullptr;
}

// As the layout walk does it: objects without a RectTransform take their parent's rectangle.
Rect ElementRect(const SceneObject& o) {
    // A root canvas ends the recursion: what lies above it has no influence.
    if (Canvas* c = RootCanvasOn(o)) return c->rect();
    const SceneObject* parent = o.parentObject();
    const Rect parentRect = parent ? ElementRect(*parent)
                                   : Rect{0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const RectTransform* rt = o.GetComponent<RectTransform>();
    return rt ? rt->Layout(parentRect) : parentRect;
}
}  // namespace

void RectTransform::Describe(Schema<RectTransform>& s) {
    s.Field("anchorMin", &RectTransform::anchorMin);
    s.Field("anchorMax", &RectTransform::anchorMax);
    s.Field("pivot", &RectTransform::pivot);
    s.Field("anchoredPosition", &RectTransform::anchoredPosition);
    s.Field("sizeDelta", &RectTransform::sizeDelta);
}

Rect RectTransform::Layout(const Rect& parent) const {
    const Vector2 pmin = parent.min(), psize = parent.size();
    // In a parent of 800 by 600 at the origin, anchors and pivot (0, 0.5), position (24, 0) and
    // sizeDelta (100, 40) give a pivot point of (24, 300) and a corner of (24, 280).
    const Vector2 amin = pmin + Vector2::Scale(psize, anchorMin);
    const Vector2 amax = pmin + Vector2::Scale(psize, anchorMax);
    // With the anchors apart, sizeDelta is added to the span between them, so a negative one
    // insets.
    const Vector2 size = (amax - amin) + sizeDelta;
    const Vector2 pivotAt = amin + Vector2::Scale(amax - amin, pivot) + anchoredPosition;
    const Vector2 min = pivotAt - Vector2::Scale(size, pivot);
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::rect() const { return ElementRect(sceneObject()); }

Canvas* RectTransform::rootCanvas() const {
    Canvas* root = nullptr;
    // Does not stop at the first hit, so the topmost enabled canvas wins.
    for (const SceneObject* o = &sceneObject(); o; o = o->parentObject())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
    return root;
}

Rect RectTransform::screenRect() const {
    Canvas* canvas = rootCanvas();
    if (!canvas) return rect();
    // Stands if the walk does not visit this object.
    Rect found = rect();
    const SceneObject* self = &sceneObject();
    ui::VisitCanvas(*canvas, [&](SceneObject& o, const Rect& r) {
        if (&o == self) found = r;
    });
    const float s = canvas->scaleFactor();
    return {found.x * s, found.y * s, found.width * s, found.height * s};
}

}  // namespace engine
