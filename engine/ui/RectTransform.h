#pragma once
// Where a UI element sits inside its parent's rectangle, in canvas units (reference pixels of the
// canvas; +y is up, the origin of a screen canvas is its bottom-left corner).
//
//   {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
//    "anchoredPosition": [24, -24], "sizeDelta": [220, 64]}
//
// The anchors are fractions of the parent's rectangle. With anchorMin == anchorMax the element keeps
// sizeDelta as its size and its pivot sits anchoredPosition away from the anchor point; with anchors
// apart it stretches with the parent and sizeDelta is added to the stretched size. The object's
// Transform local scale (x, y) scales the element and its children about the pivot.

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {

class Canvas;

struct Rect {
    float x = 0.f;  // left
    float y = 0.f;  // bottom
    float width = 0.f;
    float height = 0.f;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.f, 0.f};
    Vector2 sizeDelta{100.f, 100.f};

    static void Describe(Schema<RectTransform>& s);

    // This element's rectangle inside a parent rectangle (both in the same units, scale not applied).
    Rect Layout(const Rect& parent) const;
    // In its canvas's units, through every parent up to the canvas (scale not applied).
    Rect rect() const;
    // On the screen, in pixels from the bottom-left corner, scales applied; for elements of screen-space
    // canvases (an element of a world-space canvas gives its canvas-unit rectangle).
    Rect screenRect() const;

    // The canvas this element is drawn by (the outermost enabled one above it), or null.
    Canvas* rootCanvas() const;
};

}  // namespace engine
