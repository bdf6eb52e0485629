/*
 * Walks the active children once with a running x, places each at it, then sizes the object itself
 * from where x ended.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/assets/Schema.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalLayoutGroup::Describe(Schema<HorizontalLayoutGroup>& s) {
    s.Field("spacing", &HorizontalLayoutGroup::spacing);
    s.Field("padding", &HorizontalLayoutGroup::padding);
    s.Operation("Layout", &HorizontalLayoutGroup::Layout);
}

void HorizontalLayoutGroup::Layout() {
    // With padding 24, spacing 24 and widths 100 and 50, the children land at 24 and 148, and the
    // own width becomes 198 + 24 = 222.
    float x = padding;
    bool first = true;
    for (Transform* child : transform().children()) {
        SceneObject& o = child->sceneObject();
        if (!o.activeSelf()) continue;
        RectTransform* rt = o.GetComponent<RectTransform>();
        if (!rt) continue;
        if (!first) x += spacing;
        first = false;
        // Both anchors and the pivot sit at the parent's left edge, so anchoredPosition.x is the
        // child's left side.
        rt->anchorMin = {0.f, 0.5f};
        rt->anchorMax = {0.f, 0.5f};
        rt->pivot = {0.f, 0.5f};
        rt->anchoredPosition = {x, 0.f};
        x += rt->sizeDelta.x;
    }
    if (RectTransform* own = GetComponent<RectTransform>()) {
        // Width grows with the children; anchored at the left, so the layout reads left to right.
        own->sizeDelta = {x + padding, own->sizeDelta.y};
        own->anchorMin = {0.f, own->anchorMin.y};
        own->anchorMax = {0.f, own->anchorMax.y};
    }
}

}  // namespace engine
