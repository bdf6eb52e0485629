/*
 * Works out how a canvas maps to the screen or the world. For screen canvases rect depends on
 * scaleFactor, so both follow the current screen size at every call and nothing is cached.
 */
#include "engine/ui/Canvas.h"

#include "engine/assets/Schema.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Screen.h"

#include <cmath>

namespace engine {

const std::vector<std::pair<const char*, RenderMode>>& EnumTraits<RenderMode>::entries() {
    static const std::vector<std::pair<const char*, RenderMode>> k{{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                                   {"WorldSpace", RenderMode::WorldSpace}};
    return k;
}

void Canvas::Describe(Schema<Canvas>& s) {
    s.Field("renderMode", &Canvas::renderMode);
    s.Field("sortingOrder", &Canvas::sortingOrder);
    s.Field("referenceResolution", &Canvas::referenceResolution);
    s.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    s.Field("fitInside", &Canvas::fitInside);
}

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.f;
    // Held to at least 1 so that a zero or negative reference size cannot break the division or
    // the logarithm.
    const float rw = Mathf::Max(referenceResolution.x, 1.f), rh = Mathf::Max(referenceResolution.y, 1.f);
    const float lw = std::log2(static_cast<float>(Screen::width()) / rw);
    const float lh = std::log2(static_cast<float>(Screen::height()) / rh);
    // Blending logarithms makes doubling and halving cancel out. A 2560x720 screen with reference
    // 1280x720 gives lw 1 and lh 0; match 0.5 blends to 0.5, a scale of about 1.41, while
    // fitInside takes the smaller 0 and gives 1.
    const float blend = Mathf::Lerp(lw, lh, matchWidthOrHeight);
    return std::exp2(fitInside ? Mathf::Min(blend, Mathf::Min(lw, lh)) : blend);
}

Rect Canvas::rect() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        const float s = scaleFactor();
        return {0.f, 0.f, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
    }
    const RectTransform* rt = GetComponent<RectTransform>();
    const Vector2 size = rt ? rt->sizeDelta : referenceResolution;
    const Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    // Puts the pivot at the origin: size 4x2 with pivot 0.5, 0.5 spans -2 to 2 and -1 to 1.
    return {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so the canvas does not count itself, and passes over disabled canvases
    // further up.
    for (const SceneObject* o = sceneObject().parentObject(); o; o = o->parentObject())
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

}  // namespace engine
