#pragma once
// The root of a UI tree. Screen-space canvases are drawn over the 3D view, lower sortingOrder first;
// world-space canvases stand in the scene, placed by their transform.
//
//   {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingOrder": 0,
//    "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}
//
// A screen canvas is laid out in reference pixels and scaled to the screen: the scale is the geometric
// blend of width and height ratios (match 0 follows width, 1 height); with "fitInside" it never grows
// past either ratio, so a layout made for 16:9 shows whole on any screen (narrower in portrait or 4:3,
// shorter at 21:9) instead of losing its sides or its top and bottom. A world canvas takes its size and
// pivot from its own RectTransform, one canvas unit per world unit before the transform's scale.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/render/ComponentSet.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

template <>
struct EnumTraits<RenderMode> {
    static const std::vector<std::pair<const char*, RenderMode>>& entries();
};

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Vector2 referenceResolution{1280.f, 720.f};
    float matchWidthOrHeight = 0.5f;
    bool fitInside = false;

    static void Describe(Schema<Canvas>& s);

    // Screen pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;
    // The canvas's own rectangle in canvas units.
    Rect rect() const;
    // Not inside another enabled canvas: such canvases are drawn on their own.
    bool isRootCanvas() const;

    static const std::vector<Canvas*>& enabledCanvases() { return s_enabled.items(); }

protected:
    void OnEnable() override { s_enabled.Add(this); }
    void OnDisable() override { s_enabled.Remove(this); }

public:
    ~Canvas() override { s_enabled.Remove(this); }

private:
    static inline ComponentSet<Canvas> s_enabled;
};

}  // namespace engine
