#pragma once
// A horizontal scroll view: its own rectangle is the viewport, `content` slides inside it. Elements
// of the content wholly outside the viewport are neither drawn nor hit. With a scrollbar, the bar's
// value is the scroll position (0 the left end, 1 the right end).
//
//   {"type": "ScrollRect", "content": "#list/Content", "horizontalScrollbar": "#list/Bar"}

#include "engine/assets/SchemaFwd.h"
#include "engine/core/Component.h"

namespace engine {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    Ref<Scrollbar> horizontalScrollbar;

    static void Describe(Schema<ScrollRect>& s);

    float horizontalNormalizedPosition() const { return m_position; }
    // Clamped to 0..1; moves the scrollbar too.
    void SetHorizontalNormalizedPosition(float value);
    // How far the content overhangs the viewport, in canvas units (0 when it fits).
    float overhang() const;

protected:
    void LateUpdate() override;

private:
    void Apply();
    float m_position = 0.f;
};

}  // namespace engine
