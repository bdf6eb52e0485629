/*
 * Places the handle through its anchors alone, so it follows the bar's size without being
 * measured.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/assets/Schema.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Scrollbar::Describe(Schema<Scrollbar>& s) {
    s.Field("value", &Scrollbar::value);
    s.Field("size", &Scrollbar::size);
    s.Field("handle", &Scrollbar::handle);
}

void Scrollbar::SetValue(float v) { value = Mathf::Clamp01(v); }

void Scrollbar::LateUpdate() {
    RectTransform* h = handle.get();
    if (!h) return;
    const float share = Mathf::Clamp01(size);
    // The handle slides over what it leaves free: value 0.5 with size 0.2 starts at 0.4 and ends
    // at 0.6.
    const float start = Mathf::Clamp01(value) * (1.f - share);
    h->anchorMin = {start, 0.f};
    h->anchorMax = {start + share, 1.f};
    h->sizeDelta = {0.f, 0.f};
    h->anchoredPosition = {0.f, 0.f};
}

}  // namespace engine
