/*
 * Turns a 0..1 scroll position into a leftward offset of the content. Each LateUpdate takes the
 * position from the scrollbar when there is one, so the bar's value wins over the stored one.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/assets/Schema.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

void ScrollRect::Describe(Schema<ScrollRect>& s) {
    s.Field("content", &ScrollRect::content);
    s.Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar);
}

float ScrollRect::overhang() const {
    const RectTransform* view = GetComponent<RectTransform>();
    const RectTransform* c = content.get();
    if (!view || !c) return 0.f;
    return Mathf::Max(c->rect().width - view->rect().width, 0.f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    m_position = Mathf::Clamp01(value);
    // Without this the next LateUpdate would read the bar's old value back.
    if (Scrollbar* bar = horizontalScrollbar.get()) bar->SetValue(m_position);
    Apply();
}

void ScrollRect::Apply() {
    RectTransform* c = content.get();
    if (!c) return;
    // The content is anchored at the viewport's left edge.
    c->anchorMin = {0.f, c->anchorMin.y};
    c->anchorMax = {0.f, c->anchorMax.y};
    c->pivot = {0.f, c->pivot.y};
    // Measured after the anchors are set, as they affect the width: content 500, view 300,
    // position 0.5 give -100.
    c->anchoredPosition = {-overhang() * m_position, c->anchoredPosition.y};
}

void ScrollRect::LateUpdate() {
    if (Scrollbar* bar = horizontalScrollbar.get()) m_position = Mathf::Clamp01(bar->value);
    Apply();
}

}  // namespace engine
