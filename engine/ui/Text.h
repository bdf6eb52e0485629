#pragma once
// A text label drawn with DejaVu Sans (from the system's fonts-dejavu-core).
//
//   {"type": "Text", "text": "000", "fontSize": 36, "color": "#FFFFFF", "alignment": "MiddleCenter",
//    "fontStyle": "Bold", "wrap": true, "lineSpacing": 1, "outlineWidth": 0.1, "outlineColor": "#00000080"}
//
// fontSize is the em size in canvas units. Lines break at '\n' and, with wrap, at spaces to fit the
// element's width (a word longer than the width is broken where it overflows). outlineWidth is a
// fraction of the em size. Text does not take pointer presses unless raycastTarget is set.

#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

template <>
struct EnumTraits<TextAnchor> {
    static const std::vector<std::pair<const char*, TextAnchor>>& entries();
};
template <>
struct EnumTraits<FontStyle> {
    static const std::vector<std::pair<const char*, FontStyle>>& entries();
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 32.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    bool wrap = true;
    float lineSpacing = 1.f;
    float outlineWidth = 0.f;
    Color outlineColor{0.f, 0.f, 0.f, 0.5f};

    Text() { raycastTarget = false; }
    static void Describe(Schema<Text>& s);
};

}  // namespace engine
