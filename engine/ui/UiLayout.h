#pragma once
// Walks a canvas's tree in drawing order (parents before children, children in sibling order),
// giving each active object its rectangle in canvas units with every scale above it applied. The
// renderer draws in this order; hit testing takes the last hit in it as the topmost. Inside a scroll
// view, elements wholly outside its viewport (and everything below them) are skipped, unless the walk
// asks for every element (VisitCanvasUnclipped); a visitor taking a third argument is given the
// viewport that cuts the element (null outside scroll views), so what overhangs it is neither drawn
// nor hit.

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

#include <type_traits>

namespace engine::ui {

// p -> p * scale + offset: the scales of the elements above, about their pivots.
struct UiXform {
    Vector2 scale = Vector2::one();
    Vector2 offset = Vector2::zero();
    Vector2 Apply(Vector2 p) const { return Vector2::Scale(p, scale) + offset; }
    Rect Apply(const Rect& r) const {
        const Vector2 a = Apply(r.min()), b = Apply(r.max());
        const Vector2 lo = Vector2::Min(a, b), hi = Vector2::Max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
};

namespace detail {
inline bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

template <class F>
void Visit(SceneObject& o, const Rect& parentRect, const UiXform& parentXform, bool isRoot, const Rect& rootRect,
           const Rect* clip, bool clipping, F& f) {
    if (!o.activeInHierarchy()) return;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    const Rect local = isRoot ? rootRect : (rt ? rt->Layout(parentRect) : parentRect);
    UiXform x = parentXform;
    if (!isRoot) {
        const Vector3 s3 = o.transform().localScale();
        if (s3.x != 1.f || s3.y != 1.f) {
            const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
            const Vector2 p{local.x + local.width * pivot.x, local.y + local.height * pivot.y};
            // Scale about the pivot, then through the parents.
            const UiXform own{{s3.x, s3.y}, p - Vector2::Scale(p, {s3.x, s3.y})};
            x = UiXform{Vector2::Scale(own.scale, parentXform.scale), parentXform.Apply(own.offset)};
        }
    }
    const Rect drawn = x.Apply(local);
    if (clip && !Overlaps(drawn, *clip)) return;
    if constexpr (std::is_invocable_v<F&, SceneObject&, const Rect&, const Rect*>)
        f(o, drawn, clip);
    else
        f(o, drawn);
    Rect own;
    if (const ScrollRect* view = o.GetComponent<ScrollRect>(); clipping && view && view->isActiveAndEnabled()) {
        own = drawn;
        if (clip) {
            const float x0 = own.x > clip->x ? own.x : clip->x, y0 = own.y > clip->y ? own.y : clip->y;
            const float x1 = own.max().x < clip->max().x ? own.max().x : clip->max().x;
            const float y1 = own.max().y < clip->max().y ? own.max().y : clip->max().y;
            own = {x0, y0, x1 > x0 ? x1 - x0 : 0.f, y1 > y0 ? y1 - y0 : 0.f};
        }
        clip = &own;
    }
    for (Transform* child : o.transform().children()) Visit(child->sceneObject(), local, x, false, rootRect, clip, clipping, f);
}
}  // namespace detail

// f(SceneObject&, const Rect& drawnRect) for the canvas object and every active object below it.
template <class F>
void VisitCanvas(const Canvas& canvas, F&& f) {
    detail::Visit(canvas.sceneObject(), Rect{}, UiXform{}, true, canvas.rect(), nullptr, true, f);
}

// The same walk with the elements scrolled out of sight too.
template <class F>
void VisitCanvasUnclipped(const Canvas& canvas, F&& f) {
    detail::Visit(canvas.sceneObject(), Rect{}, UiXform{}, true, canvas.rect(), nullptr, false, f);
}

}  // namespace engine::ui
